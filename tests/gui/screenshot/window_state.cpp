/*
 * Replaces a window's atom-list property over a short-lived X connection of its own, so callers
 * need no display handle; closing it flushes the request, and without a display nothing happens.
 */
#include "window_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qv::test {

void set_atoms(unsigned long window, const std::string& property, const std::vector<std::string>& names) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  std::vector<Atom> atoms;
  for (const std::string& n : names) atoms.push_back(XInternAtom(d, n.c_str(), False));
  XChangeProperty(d, window, XInternAtom(d, property.c_str(), False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  XCloseDisplay(d);
}

}  // namespace qv::test
