#pragma once
// The monitors of the screen, for placing windows on one of them.
#include <vector>

#include "common/geometry.h"

namespace qv::platform {

struct Monitor {
  Rect rect;
  bool primary = false;
  Rect work{};  // the part that panels leave free (_NET_WORKAREA); empty when the desktop does not say
  const Rect& usable() const { return work.width > 0 && work.height > 0 ? work : rect; }
};

// The monitor that holds the centre of `box`, else the nearest one; an empty monitor for an empty list.
inline Monitor monitor_for(const std::vector<Monitor>& monitors, const Rect& box) {
  if (monitors.empty()) return {};
  std::vector<Rect> areas;
  for (const Monitor& m : monitors) areas.push_back(m.rect);
  return monitors[area_for(areas, box)];
}

// The active monitors of the display's default screen (RandR), or the whole screen as one monitor when RandR
// reports none, each with its work area. `display` is Tk's X display connection.
std::vector<Monitor> monitors(void* display);

}  // namespace qv::platform
