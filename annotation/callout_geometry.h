#pragma once
// Where the arrow of a call-out and of a numbered label goes, and how its text is anchored, in canvas pixels.
#include <string>

#include "annotation/annotation_item.h"

namespace qv {

struct CalloutArrow {
  PointF head;         // on the shape or the label
  PointF tail;         // the far end, where the text goes
  std::string anchor;  // the text grows away from the shape
};

// The text anchor for a drag direction.
std::string callout_anchor(PointF direction);
// Arrow length for a drag of `drag_length` pixels: 40 % of it, kept within 30..80.
double callout_arrow_length(double drag_length);
// Call-out from press `p0` to release `p1` around a "rect" or "ellipse": the arrow leaves the shape where the
// drag direction leaves it (at the release point for a rectangle or a flat ellipse).
CalloutArrow callout_arrow(const std::string& shape, PointF p0, PointF p1);
// Numbered label at `p0` whose laid-out box is tw x th at `font_size` points: the arrow points at the label's
// side towards `p1`.
CalloutArrow label_arrow(PointF p0, PointF p1, double tw, double th, int font_size);

}  // namespace qv
