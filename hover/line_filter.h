#pragma once
// Which recognised lines a hover job keeps: English-looking text of two or more characters.
#include <string>
#include <string_view>
#include <vector>

#include "hover/line_box.h"

namespace qv {

// The text without leading and trailing white space (Unicode spaces included).
std::string trim_text(std::string_view text);
// The rule for one line's trimmed text; counts are code points.
bool passes_line_filter(std::string_view trimmed);
// The lines whose trimmed text passes, their records unchanged.
std::vector<LineBox> filter_lines(const std::vector<LineBox>& lines);
// "[范围模式] OCR有效N行: [...]" with the first 20 characters of each kept line.
std::string ocr_valid_message(const std::vector<LineBox>& lines);

}  // namespace qv
