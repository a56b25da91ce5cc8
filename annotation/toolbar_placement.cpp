#include "annotation/toolbar_placement.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

int floor_half(int v) { return static_cast<int>(std::floor(v / 2.0)); }

// Keeps [v, v + size) inside [low, high); a size larger than the span starts at `low`.
int keep_inside(int v, int size, int low, int high) { return std::max(low, std::min(v, high - size)); }

long overlap(const Rect& a, const Rect& b) {
  const long w = std::min(a.right(), b.right()) - std::max(a.left, b.left);
  const long h = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Point toolbar_place(const Rect& canvas, int toolbar_w, int toolbar_h, const Rect& monitor) {
  const int below = canvas.bottom() + 4, above = canvas.top - toolbar_h - 4;
  // A float as tall as the monitor keeps the toolbar at the monitor's bottom, over its own lower edge.
  const int y = below + toolbar_h <= monitor.bottom() ? below
                : above >= monitor.top                 ? above
                                                       : monitor.bottom() - toolbar_h;
  const int x = canvas.left + std::max(0, floor_half(canvas.width - toolbar_w));
  return {keep_inside(x, toolbar_w, monitor.left, monitor.right()),
          keep_inside(y, toolbar_h, monitor.top, monitor.bottom())};
}

Rect monitor_of(const Rect& r, const std::vector<Rect>& monitors) {
  const Rect* best = &monitors.front();
  long most = 0;
  for (const Rect& m : monitors)
    if (const long o = overlap(r, m); o > most) {
      most = o;
      best = &m;
    }
  return *best;
}

}  // namespace qv
