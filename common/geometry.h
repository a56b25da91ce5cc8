#pragma once
// Screen geometry in physical pixels.
#include <algorithm>
#include <optional>
#include <vector>

namespace qv {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool contains(Point p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
  bool operator==(const Rect&) const = default;
};

// The overlap of two rectangles; none when they do not overlap.
inline std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const int l = std::max(a.left, b.left), t = std::max(a.top, b.top);
  const int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
  if (r <= l || btm <= t) return std::nullopt;
  return Rect{l, t, r - l, btm - t};
}

// `box` moved by the least distance that puts it inside `area`; a box larger than the area starts at its
// left or top edge.
inline Rect keep_inside(Rect box, const Rect& area) {
  box.left = std::max(area.left, std::min(box.left, area.right() - box.width));
  box.top = std::max(area.top, std::min(box.top, area.bottom() - box.height));
  return box;
}

// Index of the area that holds the centre of `box`, else of the one nearest to it; 0 for an empty list.
inline size_t area_for(const std::vector<Rect>& areas, const Rect& box) {
  const Point c{box.left + box.width / 2, box.top + box.height / 2};
  size_t best = 0;
  long best_distance = -1;
  for (size_t i = 0; i < areas.size(); ++i) {
    const Rect& a = areas[i];
    const long dx = c.x < a.left ? a.left - c.x : (c.x >= a.right() ? c.x - a.right() + 1 : 0);
    const long dy = c.y < a.top ? a.top - c.y : (c.y >= a.bottom() ? c.y - a.bottom() + 1 : 0);
    const long d = dx * dx + dy * dy;
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace qv
