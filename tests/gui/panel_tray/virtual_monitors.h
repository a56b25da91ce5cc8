#pragma once
// Splits the test's X screen into RandR monitors for as long as it lives, so placement can be checked on a
// desktop of several monitors.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>
#include <vector>

#include "common/geometry.h"

namespace qv::test {

class VirtualMonitors {
 public:
  struct Monitor {
    const char* name;
    Rect rect;
    bool primary;
  };
  explicit VirtualMonitors(const std::vector<Monitor>& monitors) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    for (const auto& s : monitors) {
      XRRMonitorInfo* m = XRRAllocateMonitor(display_, 0);
      m->name = XInternAtom(display_, s.name, False);
      m->primary = s.primary;
      m->x = s.rect.left;
      m->y = s.rect.top;
      m->width = s.rect.width;
      m->height = s.rect.height;
      m->mwidth = s.rect.width / 4;
      m->mheight = s.rect.height / 4;
      XRRSetMonitor(display_, DefaultRootWindow(display_), m);
      names_.push_back(m->name);
      XRRFreeMonitors(m);
    }
    XSync(display_, False);
  }
  ~VirtualMonitors() {
    if (!display_) return;
    for (Atom name : names_) XRRDeleteMonitor(display_, DefaultRootWindow(display_), name);
    XCloseDisplay(display_);
  }
  VirtualMonitors(const VirtualMonitors&) = delete;
  VirtualMonitors& operator=(const VirtualMonitors&) = delete;

 private:
  Display* display_;
  std::vector<Atom> names_;
};

}  // namespace qv::test
