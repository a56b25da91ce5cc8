#pragma once
// "word" mode: of several lines, the one whose centre lies nearest the pointer.
#include <cstddef>
#include <string>
#include <vector>

#include "hover/line_box.h"

namespace qv {

struct NearestLine {
  size_t index = 0;
  double distance = 0;
};

// `rel_x`, `rel_y`: the request point relative to the capture. On a tie the earlier line wins. `lines` is not empty.
NearestLine nearest_line(const std::vector<LineBox>& lines, int rel_x, int rel_y);
// "[单行模式] 鼠标(x,y) 最近词: 'text' 距离Npx".
std::string nearest_line_message(const LineBox& line, int rel_x, int rel_y, double distance);

}  // namespace qv
