/*
 * Looks at the X server over a connection of its own, by walking the window tree and reading
 * properties and pixels. Results are snapshots, as other programs may change their windows at any
 * moment. The constructor installs an error handler that lets failed requests return, and the
 * methods then skip the window or give an empty result. Callers check ok() first, because the
 * queries use the display without testing it.
 */
#include "tests/support/x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace qv::test {
namespace {

// The header holds the display as void*, which keeps Xlib and its macros out of the files that
// include it.
Display* dpy(void* d) { return static_cast<Display*>(d); }

// Other processes' windows come and go while the probe walks the tree: a window gone between two requests answers
// BadWindow, which must leave that one window out rather than end the test (Xlib's default handler exits).
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::string window_name(Display* d, Window w) {
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string out;
  // The length counts 32-bit units, so up to 4096 bytes are read. A missing or empty name falls
  // through to WM_NAME below.
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    out.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
    if (!out.empty()) return out;
  }
  XTextProperty prop;
  if (XGetWMName(d, w, &prop) && prop.value) {
    out.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
    XFree(prop.value);
  }
  return out;
}

}  // namespace

// The handler applies to the whole process, not just to this display.
XProbe::XProbe() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_x_error); }
XProbe::~XProbe() {
  if (display_) XCloseDisplay(dpy(display_));
}

std::vector<WindowInfo> XProbe::find_by_name(const std::string& name) {
  std::vector<WindowInfo> found;
  Display* d = dpy(display_);
  // The walk goes on below a match, so nested windows of the same name are found too, parents
  // before their children.
  std::function<void(Window)> walk = [&](Window w) {
    if (window_name(d, w) == name) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a)) {
        int x = 0, y = 0;
        Window child;
        // The attributes give a position relative to the parent. Translating the window's origin
        // gives root coordinates: at (4, 20) in a borderless frame at (100, 50) it is (104, 70).
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        found.push_back({w, x, y, a.width, a.height, a.map_state == IsViewable});
      }
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i) walk(kids[i]);
      if (kids) XFree(kids);
    }
  };
  walk(DefaultRootWindow(d));
  return found;
}

std::vector<unsigned long> XProbe::stacking() {
  Display* d = dpy(display_);
  std::vector<unsigned long> shown;
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) shown.push_back(kids[i]);
    }
    if (kids) XFree(kids);
  }
  return shown;
}

unsigned long XProbe::top_level_of(unsigned long window) {
  Display* d = dpy(display_);
  // Climbs until the parent is the root. The root itself has no parent, so it gives 0, as does a
  // window that is gone.
  for (Window w = window; w;) {
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
    if (kids) XFree(kids);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

std::optional<WindowInfo> XProbe::wait_for_window(const std::string& name, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    // Hidden windows of that name do not end the wait; a later round sees them once they are
    // mapped.
    for (const auto& w : find_by_name(name))
      if (w.viewable) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::vector<uint32_t> XProbe::grab(int x, int y, int w, int h) {
  Display* d = dpy(display_);
  // This waits for the server to handle this connection's earlier requests, not for other programs
  // to finish drawing.
  XSync(d, False);
  // A rectangle reaching outside the screen fails with BadMatch; the image is then null and the
  // result empty.
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
  std::vector<uint32_t> out;
  if (!img) return out;
  out.reserve(static_cast<size_t>(w) * h);
  // Rows follow each other from the top, so pixel (i, j) is at j * w + i: with w = 100, (3, 2) is
  // element 203. The mask drops the bits above the three colour bytes.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(static_cast<uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

void XProbe::send_delete(unsigned long window) {
  Display* d = dpy(display_);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &ev);
  // No reply is awaited, so the request could stay in Xlib's buffer without the flush.
  XFlush(d);
}

bool XProbe::has_property(unsigned long window, const std::string& atom) {
  Display* d = dpy(display_);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  const Atom a = XInternAtom(d, atom.c_str(), False);
  // An absent property still returns Success, with no items, so the count decides. A property that
  // exists but is empty therefore counts as absent.
  if (XGetWindowProperty(d, window, a, 0, 4, False, AnyPropertyType, &type, &format, &n, &after, &data) != Success)
    return false;
  if (data) XFree(data);
  return n > 0;
}

std::vector<std::string> XProbe::mapped_top_level_names() {
  Display* d = dpy(display_);
  std::vector<std::string> names;
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return names;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    // A window without a name adds an empty string, so the list has an entry for each viewable
    // one.
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) names.push_back(window_name(d, kids[i]));
  }
  if (kids) XFree(kids);
  return names;
}

std::pair<std::string, std::string> XProbe::wm_class(unsigned long window) {
  XClassHint hint{};
  std::pair<std::string, std::string> out;
  if (XGetClassHint(dpy(display_), window, &hint)) {
    // The strings belong to the caller and are copied before they are freed.
    out = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return out;
}

int XProbe::count_colour(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : pixels) n += p == rgb;
  return n;
}

}  // namespace qv::test

namespace qv::test {

int XProbe::count_near(const std::vector<uint32_t>& pixels, uint32_t rgb, int tolerance) {
  int n = 0;
  for (uint32_t p : pixels) {
    bool near = true;
    // Channels are compared one by one, as a difference of the packed values would let red
    // outweigh blue. For 0xFF0000 and tolerance 8, 0xF80808 is near (7, 8, 8) and 0xF60000 is not
    // (9).
    for (int shift : {16, 8, 0}) {
      const int a = int((p >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
      near = near && std::abs(a - b) <= tolerance;
    }
    n += near;
  }
  return n;
}

}  // namespace qv::test
