#pragma once
// Where the panel's windows go on a desktop of several monitors: centred on the primary one, and never cut by a
// monitor's edge.
#include <vector>

#include "common/geometry.h"
#include "platform/monitors.h"

namespace qv {

// The primary monitor, else the first; the empty rectangle when there is none.
Rect primary_monitor(const std::vector<platform::Monitor>& monitors);
// The monitor holding `p`, else the one nearest to it.
Rect monitor_at(const std::vector<platform::Monitor>& monitors, Point p);
// The top-left corner that centres a w x h window on `monitor`, rounded down.
Point centred_on(const Rect& monitor, int w, int h);
// `box` moved the least so that it lies on `monitor` (its top-left corner wins when it is larger).
Point kept_on(const Rect& box, const Rect& monitor);
// The top-left corner of a w x h window centred on the primary monitor and kept on it.
Point centred_on_primary(const std::vector<platform::Monitor>& monitors, int w, int h);

// What a window manager's frame adds around a window, in pixels.
struct FrameEdges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
// A w x h window centred on the primary monitor, made shorter where the monitor's work area has no room for it
// with its frame, and moved so that its frame lies on that area. The rectangle is the frame's corner and the
// window's own size, as `wm geometry` takes them.
Rect fitted_on_primary(const std::vector<platform::Monitor>& monitors, int w, int h, const FrameEdges& frame);

}  // namespace qv
