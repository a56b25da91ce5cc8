#pragma once
// Sizes an item is drawn with at a zoom, and the boxes its selection frame and hit test use (canvas pixels).
#include <cstddef>

#include "annotation/annotation_item.h"

namespace qv {

struct Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Box grown(double by) const { return {x1 - by, y1 - by, x2 + by, y2 + by}; }
  bool contains(double x, double y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  bool operator==(const Box&) const = default;
};

struct ArrowShape {
  int length;      // along the line
  int wing;        // length of the wings
  int half_width;
  bool operator==(const ArrowShape&) const = default;
};

// Line width of a committed item: the thickness zoomed, rounded half to even, at least 1.
int line_width(int thickness, double zoom);
ArrowShape arrow_shape(double zoom);
// Text size in points of a committed text at a zoom: at least 8; a size of 0 stands for 14.
int text_points(int font_size, double zoom);
// Width of the selection frame that follows a line or a stroke.
double stroke_frame_width(int thickness, double zoom);
// The box of two points, whatever their order.
Box box_of(PointF a, PointF b);
// The text frame when the text cannot be laid out: from just above and left of its point.
Box text_frame_estimate(PointF at, std::size_t chars, int points);

}  // namespace qv
