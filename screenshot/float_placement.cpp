#include "screenshot/float_placement.h"

#include <vector>

#include "hover/int_math.h"

namespace qv {

Rect hint_rect(const Rect& float_rect, int w, int h, const Rect& work, const std::optional<Rect>& toolbar) {
  const int left = float_rect.left + floor_div(float_rect.width - w, 2);
  std::vector<int> tops{float_rect.top - h - 4, float_rect.bottom() + 4};
  if (toolbar) tops.insert(tops.end(), {toolbar->top - h - 4, toolbar->bottom() + 4});
  tops.insert(tops.end(), {work.top, work.bottom() - h});
  auto clear = [&](const Rect& r, const Rect& of) { return !intersection(r, of); };
  for (const bool over_float : {false, true})
    for (const int top : tops) {
      const Rect r = keep_inside({left, top, w, h}, work);
      if (r.top == top && (!toolbar || clear(r, *toolbar)) && (over_float || clear(r, float_rect))) return r;
    }
  return keep_inside({left, float_rect.top - h - 4, w, h}, work);  // a hint taller than the work area
}

Rect dialog_rect(const Rect& float_rect, int w, int h, const Rect& work) {
  return keep_inside({float_rect.left + floor_div(float_rect.width, 2) - floor_div(w, 2),
                      float_rect.top + floor_div(float_rect.height, 2) - floor_div(h, 2), w, h},
                     work);
}

}  // namespace qv
