#pragma once
// Where the small windows of a float go: hints above it and the delete dialog over its middle. Each stays inside the work area of the float's monitor.
#include "common/geometry.h"

namespace qv {

// A hint of w × h centred above the float with a 4 px gap; below it when there is no room above.
Rect hint_rect(const Rect& float_rect, int w, int h, const Rect& work);

// The delete dialog of w × h centred on the float.
Rect dialog_rect(const Rect& float_rect, int w, int h, const Rect& work);

}  // namespace qv
