#pragma once
// Window picking: the smallest offered top-level window under a screen point.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/monitors.h"
#include "platform/window_system.h"

namespace qv {

// A window under the pointer and its rectangle, right and bottom exclusive.
struct WindowHit {
  unsigned long handle = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const WindowHit&) const = default;
};

// Window types of the desktop's own furniture (desktop, panels, menus, tool tips, notifications, input methods'
// pop-ups), never offered for picking.
const std::set<std::string>& _EXCLUDE_TYPES();

// The part of a window that shows: a maximised window reaches no further than its monitor's work area.
Rect _get_visible_rect(const platform::WindowInfo& w, const std::vector<platform::Monitor>& monitors);

// Of the viewable, not minimised windows with a title, a positive size and an offered type whose handle is not
// excluded, the one whose visible rectangle holds the point (edges included) with the smallest area; on equal
// areas the one higher in the stacking order. `windows` is ordered top first.
std::optional<WindowHit> _find_window_at_point(const std::vector<platform::WindowInfo>& windows, int x, int y,
                                               const std::set<unsigned long>& excluded,
                                               const std::vector<platform::Monitor>& monitors = {});

}  // namespace qv
