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

}  // namespace qv
