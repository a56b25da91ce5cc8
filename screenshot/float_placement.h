#pragma once
// Where the small windows of a float go: hints above it and the delete dialog over its middle. Each stays inside the work area of the float's monitor.
#include <optional>

#include "common/geometry.h"

namespace qv {

// A hint of w × h centred on the float, 4 px above it; else below it, else beyond the float's toolbar, wherever it
// stays clear of the float and the toolbar. Where nothing is clear of both, the first of those that leaves the
// toolbar free, over the float: the hint never hides a button it may name.
Rect hint_rect(const Rect& float_rect, int w, int h, const Rect& work, const std::optional<Rect>& toolbar = {});

// The delete dialog of w × h centred on the float.
Rect dialog_rect(const Rect& float_rect, int w, int h, const Rect& work);

}  // namespace qv
