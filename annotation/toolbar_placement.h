#pragma once
// Where the shared toolbar goes for the float it serves, in screen pixels.
#include "common/geometry.h"

namespace qv {

// Centred 4 px under the float's canvas (at the canvas's left edge when the toolbar is wider), or 4 px above it
// when it does not fit under it in the monitor's work area; never outside that area.
Point toolbar_place(const Rect& canvas, int toolbar_w, int toolbar_h, const Rect& work);

}  // namespace qv
