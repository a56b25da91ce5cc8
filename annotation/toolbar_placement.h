#pragma once
// Where the shared toolbar goes for the float it serves, in screen pixels.
#include <vector>

#include "common/geometry.h"

namespace qv {

// Centred 4 px under the float's canvas (at the canvas's left edge when the toolbar is wider), or 4 px above it
// when it does not fit under it on the monitor; never off the monitor.
Point toolbar_place(const Rect& canvas, int toolbar_w, int toolbar_h, const Rect& monitor);

// The monitor that holds most of `r`; the first one when it lies on none. `monitors` is not empty.
Rect monitor_of(const Rect& r, const std::vector<Rect>& monitors);

}  // namespace qv
