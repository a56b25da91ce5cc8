#include "annotation/toolbar_placement.h"

#include <algorithm>
#include <cmath>

namespace qv {

Point toolbar_place(const Rect& canvas, int toolbar_w, int toolbar_h, const Rect& work) {
  const int below = canvas.bottom() + 4, above = canvas.top - toolbar_h - 4;
  // A float as tall as the monitor keeps the toolbar at the bottom, over its own lower edge.
  const int y = below + toolbar_h <= work.bottom() ? below
                : above >= work.top                 ? above
                                                    : work.bottom() - toolbar_h;
  const int x = canvas.left + std::max(0, static_cast<int>(std::floor((canvas.width - toolbar_w) / 2.0)));
  const Rect box = keep_inside(Rect{x, y, toolbar_w, toolbar_h}, work);
  return {box.left, box.top};
}

}  // namespace qv
