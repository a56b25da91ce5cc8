#include "panel/popup_placement.h"

#include <algorithm>
#include <climits>

namespace qv {
namespace {

// Rounds down, also for a monitor smaller than the window.
int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Right and bottom edges are exclusive: on a monitor spanning 0 to 1920, x = 1920 is already 1
// away, so a neighbour starting there wins with 0.
long distance_squared(const Rect& r, Point p) {
  const long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right() ? p.x - r.right() + 1 : 0);
  const long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom() ? p.y - r.bottom() + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

Rect primary_monitor(const std::vector<platform::Monitor>& monitors) {
  for (const auto& m : monitors)
    if (m.primary) return m.rect;
  return monitors.empty() ? Rect{} : monitors.front().rect;
}

Rect monitor_at(const std::vector<platform::Monitor>& monitors, Point p) {
  Rect best{};
  long best_distance = LONG_MAX;
  for (const auto& m : monitors) {
    const long d = distance_squared(m.rect, p);
    // Strictly less, so the earlier monitor wins a tie.
    if (d < best_distance) {
      best_distance = d;
      best = m.rect;
    }
  }
  return best;
}

Point centred_on(const Rect& monitor, int w, int h) {
  return {monitor.left + floor_half(monitor.width - w), monitor.top + floor_half(monitor.height - h)};
}

Point kept_on(const Rect& box, const Rect& monitor) {
  // The left edge is applied last and so wins for an oversized box: 1001 wide on 800 at 0 gives
  // min(-101, -201) = -201, then 0.
  const int x = std::max(monitor.left, std::min(box.left, monitor.right() - box.width));
  const int y = std::max(monitor.top, std::min(box.top, monitor.bottom() - box.height));
  return {x, y};
}

Point centred_on_primary(const std::vector<platform::Monitor>& monitors, int w, int h) {
  const Rect monitor = primary_monitor(monitors);
  const Point centre = centred_on(monitor, w, h);
  return kept_on({centre.x, centre.y, w, h}, monitor);
}

Rect fitted_on_primary(const std::vector<platform::Monitor>& monitors, int w, int h, const FrameEdges& frame) {
  Rect work = primary_monitor(monitors);
  for (const auto& m : monitors)
    if (m.rect == work) work = m.usable();
  const int height = std::max(1, std::min(h, work.height - frame.top - frame.bottom));
  const Point centre = centred_on_primary(monitors, w, height);
  const Point corner =
      kept_on({centre.x, centre.y, w + frame.left + frame.right, height + frame.top + frame.bottom}, work);
  return {corner.x, corner.y, w, height};
}

}  // namespace qv
