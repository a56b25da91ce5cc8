#pragma once
// The recognize action's text: OCR items of the second engine, merged into visual lines, with words that the
// engine ran together spaced again where camel case or trailing function words show the seams.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ocr_engine.h"
#include "recognition/ocr_line.h"
#include "screenshot/overlay_text.h"

namespace qv {

const std::vector<std::string>& _FUNC_WORDS();
const std::vector<std::string>& _PROTECTED_SUFFIXES();

// The engine's items with a four-point box, a trimmed non-empty text and a confidence of at least 0.3, boxed by
// their corners (truncated) and sorted by (top, left).
std::vector<OcrLine> standalone_items(const platform::OcrOutput& output);

// Items sorted by (top, left) into lines: an item joins the line while its top is within half the mean item
// height of the previous item's top; each line's texts left to right, joined by one space.
std::vector<std::string> merge_ocr_lines(const std::vector<OcrLine>& items);

// Spaces a merged line where its words were run together; a line holding CJK ideographs stays as it is.
std::string refine_line_words(const std::string& line);

// Splits function words off the end of a capitalised token, repeatedly; protected word endings stay whole.
std::vector<std::string> _split_func_words(const std::string& token, const std::vector<std::string>& func_words,
                                           const std::vector<std::string>& protected_suffixes);

// More than 30 % of the characters of all lines together are CJK ideographs.
bool is_chinese_text(const std::vector<std::string>& lines);

// One overlay entry per item with a text and a positive box, its font size still 0.
std::vector<OverlayText> overlay_entries(const std::vector<OcrLine>& items);

}  // namespace qv
