#pragma once
// Words of a Chinese line that the engine is least sure of: read a second time, or left out.
#include <optional>
#include <vector>

#include "platform/tesseract/word_runs.h"

namespace qv::platform {

struct PixelBox {
  int left, top, right, bottom;
  bool operator==(const PixelBox&) const = default;
};

// A line holding ideographs with a word of other characters read at a confidence under 0.3 (a misread word) holds
// small ideographs the engine took for letters and symbols, which a second reading may read. It looks at the
// misread words widened by 1.5 line heights on both sides: enough of their neighbours for the engine to see the
// text's size and spacing (the whole line, or whole neighbouring words, read them less often, at more cost).
// None when the line needs no second reading.
std::optional<PixelBox> second_reading_box(const std::vector<LineWord>& line, int line_height);

// `line` with each misread word replaced by the words of `second`, the same line read again in the same
// coordinates, that lie within its box and in no other word's, when they are ideographs and surer than it. The
// first word taking its place keeps its spacing.
std::vector<LineWord> take_second_reading(const std::vector<LineWord>& line, const std::vector<LineWord>& second);

// In a line holding ideographs, a misread word of digits and symbols alone (no letter) is an
// ideograph the engine could not make out ("替换" at 10 px comes back as "#4%"): it is left out rather than sent as
// text, and its box goes to the next word (the one before at the line's end), so the line's runs and gaps stay as
// the screen has them. Lines without ideographs keep every word: there a low digit is still a number.
void drop_unsure_symbols(std::vector<LineWord>& words);

}  // namespace qv::platform
