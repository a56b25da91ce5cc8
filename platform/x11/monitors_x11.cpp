#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/monitors.h"

namespace qv::platform {

std::vector<Monitor> monitors(void* display) {
  auto* d = static_cast<Display*>(display);
  if (!d) return {};
  std::vector<Monitor> out;
  int event_base = 0, error_base = 0, count = 0;
  if (XRRQueryExtension(d, &event_base, &error_base)) {
    if (XRRMonitorInfo* list = XRRGetMonitors(d, DefaultRootWindow(d), True, &count)) {
      for (int i = 0; i < count; ++i)
        if (list[i].width > 0 && list[i].height > 0)
          out.push_back({{list[i].x, list[i].y, list[i].width, list[i].height}, list[i].primary != 0});
      XRRFreeMonitors(list);
    }
  }
  if (out.empty()) {
    const int screen = DefaultScreen(d);
    out.push_back({{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)}, true});
  }
  return out;
}

}  // namespace qv::platform
