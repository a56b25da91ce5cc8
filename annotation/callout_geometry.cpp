/*
 * Places call-out arrows from a drag: its direction picks the side and the text anchor, its length
 * the arrow length. Y grows downwards.
 */
#include "annotation/callout_geometry.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

struct Direction {
  PointF unit;
  double length;
};

Direction direction(PointF p0, PointF p1) {
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  // The floor of 1 keeps a click without movement from dividing by zero; its unit vector is (0,
  // 0).
  const double length = std::max(1.0, std::hypot(dx, dy));
  return {{dx / length, dy / length}, length};
}

PointF along(PointF from, PointF unit, double distance) {
  return {from.x + unit.x * distance, from.y + unit.y * distance};
}

}  // namespace

std::string callout_anchor(PointF u) {
  if (u.y <= 0) return u.x >= 0 ? "sw" : "se";
  return u.x >= 0 ? "nw" : "ne";
}

// A drag of 50 gives 30, 150 gives 60 and 300 gives 80.
double callout_arrow_length(double drag_length) { return std::max(30.0, std::min(80.0, 0.4 * drag_length)); }

CalloutArrow callout_arrow(const std::string& shape, PointF p0, PointF p1) {
  const Direction d = direction(p0, p1);
  const PointF centre{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const double a = std::abs(p1.x - p0.x) / 2, b = std::abs(p1.y - p0.y) / 2;
  PointF start = p1;
  if (shape == "ellipse" && a > 0 && b > 0) {
    // Distance from the centre to the ellipse along the drag: with a = 40, b = 30 and unit (0.8,
    // 0.6) it is about 35.4.
    const double t = 1.0 / std::sqrt(d.unit.x * d.unit.x / (a * a) + d.unit.y * d.unit.y / (b * b));
    start = along(centre, d.unit, t);
  }
  return {start, along(start, d.unit, callout_arrow_length(d.length)), callout_anchor(d.unit)};
}

CalloutArrow label_arrow(PointF p0, PointF p1, double tw, double th, int font_size) {
  const Direction d = direction(p0, p1);
  const PointF centre{p0.x + tw / 2, p0.y + th / 2};
  // Half the longer side, so the head clears the label's box sideways and vertically.
  const double radius = std::max(tw, th) / 2;
  const PointF head = along(centre, d.unit, radius + 0.05 * font_size);
  return {head, along(head, d.unit, callout_arrow_length(d.length)), callout_anchor(d.unit)};
}

}  // namespace qv
