/*
 * Lists the monitors of an X display as rectangles, each with a primary flag and a work area.
 * RandR supplies the rectangles; where it yields nothing, the whole default screen stands in as a
 * single primary monitor. The work area comes from root-window properties and is read last,
 * because it is intersected with each rectangle already in the list.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <optional>

#include "platform/monitors.h"

namespace qv::platform {
namespace {

// A desktop publishes one work area per virtual desktop, spanning all monitors: the current desktop's.
std::optional<Rect> work_area(Display* d) {
  auto cardinals = [d](const char* name) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Xlib hands format-32 items over as longs, whatever the size of a long, so the buffer is read
    // as such.
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1024, False, XA_CARDINAL,
                           &actual, &format, &count, &after, &data) == Success &&
        format == 32 && data)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
  };
  const auto current = cardinals("_NET_CURRENT_DESKTOP");
  const auto areas = cardinals("_NET_WORKAREA");
  // Four values per desktop: desktop 2 starts at index 8 and needs a list of at least 12.
  const size_t at = 4 * static_cast<size_t>(current.empty() ? 0 : current.front());
  if (areas.size() < at + 4) return std::nullopt;
  return Rect{static_cast<int>(areas[at]), static_cast<int>(areas[at + 1]), static_cast<int>(areas[at + 2]),
              static_cast<int>(areas[at + 3])};
}

}  // namespace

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
  // A monitor that the work area does not touch gets a default Rect.
  if (const auto work = work_area(d))
    for (Monitor& m : out) m.work = intersection(m.rect, *work).value_or(Rect{});
  return out;
}

}  // namespace qv::platform
