/*
 * Converts points between canvas and image pixels, scaling by the zoom and shifting y by the
 * banner height, and tests whether a canvas point hits the image.
 */
#include "annotation/view_mapping.h"

#include <algorithm>

namespace qv {

void ViewMapping::set(double new_zoom, double new_banner_h, int new_img_w, int new_img_h) {
  zoom = std::max(0.1, new_zoom);
  banner_h = new_banner_h;
  if (new_img_w > 0) img_w = new_img_w;
  if (new_img_h > 0) img_h = new_img_h;
}

PointF ViewMapping::to_img(double cx, double cy) const {
  const double z = effective_zoom();
  return {cx / z, (cy - banner_h) / z};
}

// The banner is added after scaling because it isn't zoomed: zoom 2 and banner 30 take (10, 5) to
// (20, 40).
PointF ViewMapping::to_canvas(double ix, double iy) const {
  const double z = effective_zoom();
  return {ix * z, iy * z + banner_h};
}

bool ViewMapping::in_image(double cx, double cy) const {
  const double z = effective_zoom();
  if (cx < 0 || cy < banner_h) return false;
  if (img_w > 0 && cx > img_w * z) return false;
  if (img_h > 0 && cy > banner_h + img_h * z) return false;
  return true;
}

}  // namespace qv
