/*
 * Picks the line whose box centre is the shortest straight distance from the pointer and words
 * that choice as a message.
 */
#include "hover/nearest_line.h"

#include <cmath>

#include "hover/line_filter.h"

namespace qv {

NearestLine nearest_line(const std::vector<LineBox>& lines, int rel_x, int rel_y) {
  // An empty list would come back as index 0 at infinite distance, an index that names no line.
  NearestLine best{0, INFINITY};
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    const double d = std::hypot((line.left + line.right) / 2.0 - rel_x, (line.top + line.bottom) / 2.0 - rel_y);
    if (d < best.distance) best = {i, d};
  }
  return best;
}

std::string nearest_line_message(const LineBox& line, int rel_x, int rel_y, double distance) {
  // Halves round to even.
  const long shown = std::lrint(distance);
  return "[单行模式] 鼠标(" + std::to_string(rel_x) + "," + std::to_string(rel_y) + ") 最近词: '" +
         trim_text(line.text) + "' 距离" + std::to_string(shown) + "px";
}

}  // namespace qv
