/*
 * Turns sizes stored for zoom 1 into canvas sizes, with lower limits that keep items visible when
 * zoomed far out.
 */
#include "annotation/item_metrics.h"

#include <algorithm>
#include <cmath>

namespace qv {

int line_width(int thickness, double zoom) {
  // Thickness 5 at zoom 0.5 is 2.5 and becomes 2.
  return std::max(1, static_cast<int>(std::nearbyint(thickness * zoom)));
}

ArrowShape arrow_shape(double zoom) {
  // Truncated, not rounded: zoom 1.5 gives 18, 22 and 7.
  return {std::max(4, static_cast<int>(12 * zoom)), std::max(5, static_cast<int>(15 * zoom)),
          std::max(2, static_cast<int>(5 * zoom))};
}

int text_points(int font_size, double zoom) {
  return std::max(8, static_cast<int>(std::nearbyint((font_size == 0 ? 14 : font_size) * zoom)));
}

double stroke_frame_width(int thickness, double zoom) { return std::max(2.0, thickness * zoom + 4); }

Box box_of(PointF a, PointF b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box text_frame_estimate(PointF at, std::size_t chars, int points) {
  // Ten characters at 10 points from (100, 100) give (98, 98) to (162, 114).
  return {at.x - 2, at.y - 2, at.x + static_cast<double>(chars) * points * 0.6 + 2, at.y + points * 1.2 + 2};
}

}  // namespace qv
