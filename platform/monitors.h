#pragma once
// The monitors of the screen, for placing windows on one of them.
#include <vector>

#include "common/geometry.h"

namespace qv::platform {

struct Monitor {
  Rect rect;
  bool primary = false;
};

// The active monitors of the display's default screen (RandR), or the whole screen as one monitor when RandR
// reports none. `display` is Tk's X display connection.
std::vector<Monitor> monitors(void* display);

}  // namespace qv::platform
