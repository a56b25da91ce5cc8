#pragma once
// How a float shows its image on the canvas: zoom, a banner above the image and the unzoomed image size.
// Annotations live in image pixels; the mapping converts both ways without rounding.
#include "annotation/annotation_item.h"

namespace qv {

struct ViewMapping {
  double zoom = 1.0;
  double banner_h = 0;
  int img_w = 0;  // 0: not given
  int img_h = 0;

  // The zoom keeps a floor of 0.1; a size of 0 keeps the stored one.
  void set(double new_zoom, double new_banner_h, int new_img_w = 0, int new_img_h = 0);
  double effective_zoom() const { return zoom > 0 ? zoom : 1.0; }
  PointF to_img(double cx, double cy) const;
  PointF to_canvas(double ix, double iy) const;
  PointF to_img(PointF c) const { return to_img(c.x, c.y); }
  PointF to_canvas(PointF i) const { return to_canvas(i.x, i.y); }
  // The image's area on the canvas, borders included; a size not given is unbounded.
  bool in_image(double cx, double cy) const;
};

}  // namespace qv
