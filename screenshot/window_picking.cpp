/*
 * Finds the window under a point in one pass over a list of window records. Filters drop the
 * windows that may not be offered, the rest are reduced to their visible rectangle and tested
 * against the point, and the smallest match so far is kept.
 */
#include "screenshot/window_picking.h"

namespace qv {

const std::set<std::string>& _EXCLUDE_TYPES() {
  static const std::set<std::string> types{"desktop",      "dock",  "menu", "dropdown_menu", "popup_menu", "tooltip",
                                           "notification", "combo", "dnd"};
  return types;
}

Rect _get_visible_rect(const platform::WindowInfo& w, const std::vector<platform::Monitor>& monitors) {
  if (!w.maximized || monitors.empty()) return w.rect;
  // If the window and the usable area do not overlap, the full rectangle is returned instead of
  // nothing.
  return intersection(w.rect, platform::monitor_for(monitors, w.rect).usable()).value_or(w.rect);
}

std::optional<WindowHit> _find_window_at_point(const std::vector<platform::WindowInfo>& windows, int x, int y,
                                               const std::set<unsigned long>& excluded,
                                               const std::vector<platform::Monitor>& monitors) {
  std::optional<WindowHit> best;
  long best_area = 0;
  for (const auto& w : windows) {
    if (!w.viewable || w.iconic || excluded.count(w.id) || _EXCLUDE_TYPES().count(w.type) || w.title.empty()) continue;
    const Rect r = _get_visible_rect(w, monitors);
    if (r.width <= 0 || r.height <= 0) continue;
    const WindowHit hit{w.id, r.left, r.top, r.right(), r.bottom()};
    if (x < hit.left || x > hit.right || y < hit.top || y > hit.bottom) continue;
    const long area = long(hit.width()) * hit.height();
    // The comparison is strict, so with areas 500, 300 and 300 the second window stays chosen over
    // the third.
    if (!best || area < best_area) {
      best = hit;
      best_area = area;
    }
  }
  return best;
}

}  // namespace qv
