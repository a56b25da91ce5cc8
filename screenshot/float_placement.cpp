/*
 * Places a float's hint and delete dialog relative to its rectangle, with keep_inside() applied
 * last to each.
 */
#include "screenshot/float_placement.h"

#include "hover/int_math.h"

namespace qv {

Rect hint_rect(const Rect& float_rect, int w, int h, const Rect& work) {
  Rect r{float_rect.left + floor_div(float_rect.width - w, 2), float_rect.top - h - 4, w, h};
  // With work.top 0, a float at top 10 and a hint 20 high, the first try is −14, so the hint goes
  // below.
  if (r.top < work.top) r.top = float_rect.bottom() + 4;
  if (r.bottom() > work.bottom()) r.top = float_rect.top - h - 4;  // no room below either: as near as it goes
  return keep_inside(r, work);
}

Rect dialog_rect(const Rect& float_rect, int w, int h, const Rect& work) {
  return keep_inside({float_rect.left + floor_div(float_rect.width, 2) - floor_div(w, 2),
                      float_rect.top + floor_div(float_rect.height, 2) - floor_div(h, 2), w, h},
                     work);
}

}  // namespace qv
