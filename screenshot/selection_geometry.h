#pragma once
// The selection overlay's arithmetic: ordered drag corners, the thresholds of a drag and of a usable region,
// labels and title placement, and the frozen screen's crops and dimmed copy.
#include <string>
#include <string_view>

#include "common/geometry.h"
#include "platform/image.h"
#include "screenshot/window_picking.h"

namespace qv {

// Press and pointer ordered into top-left (x1, y1) and bottom-right (x2, y2).
struct SelectionBox {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
  Rect rect() const { return {x1, y1, width(), height()}; }
  bool operator==(const SelectionBox&) const = default;
};

SelectionBox order_corners(Point press, Point pointer);

// A press becomes a drag once the pointer is this far from it on either axis.
inline constexpr int kDragStartPx = 5;
bool drag_started(Point press, Point pointer);
// A dragged region of at least 10 px on both sides goes on; a picked window needs more than 10 px.
bool region_usable(const SelectionBox& box);
bool window_usable(const WindowHit& hit);
// The drag shows its undimmed crop beyond 2 px and its size label beyond 30 x 20 px.
bool shows_drag_crop(const SelectionBox& box);
bool shows_drag_label(const SelectionBox& box);

std::string selection_size_label(int width, int height);
std::string selection_hint(bool range_mark);

// Where a picked window's title stands: below its frame, or above it near the screen's bottom edge.
struct TitlePlacement {
  int x = 0;
  int y = 0;
  std::string anchor;  // "n" (text hangs below y) or "s" (text stands on y)
  bool operator==(const TitlePlacement&) const = default;
};
TitlePlacement title_placement(const WindowHit& hit, int screen_h);

// White space stripped; beyond 60 code points the first 57 and "...".
std::string shorten_title(std::string_view title);

// The part of the frozen screen under `rect`; what lies outside the screen is black.
Image crop_frozen(const Image& screen, const Rect& rect);
// Every channel halved, rounded down.
Image dim_image(const Image& rgb);

}  // namespace qv
