#include "platform/x11/window_system_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>

namespace qv::platform {
namespace {

void log_line(const std::string& text) { std::cout << "[窗口] " << text << std::endl; }

// Catches the X errors of a short run of requests on one display instead of letting Xlib's default handler end
// the process. Errors of requests sent before the trap, and of other displays, go to the previous handler
// (Tk's among them). Installed once and chained, because the handler is process-wide.
class ErrorTrap {
 public:
  // The serial of the next request marks where this trap begins. It also links itself in front of
  // the trap already active on this thread, so traps nest like the scopes that hold them.
  explicit ErrorTrap(Display* display) : _display(display), _first_serial(NextRequest(display)), _outer(_current) {
    static std::once_flag installed;
    std::call_once(installed, [] { _previous = XSetErrorHandler(&ErrorTrap::_handler); });
    _current = this;
  }
  ~ErrorTrap() {
    // Errors of requests still in flight must land here, not in a handler that ends the process.
    if (LastKnownRequestProcessed(_display) + 1 < NextRequest(_display)) XSync(_display, False);
    // Unlinked only after the sync above, so that late errors still find this trap in the chain.
    _current = _outer;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits until the server has handled every request so far; the first error code caught, 0 for none.
  int sync() {
    // False leaves the queued events in place; discarding them would lose input and expose events
    // the display's owner still has to handle.
    XSync(_display, False);
    return _error;
  }

 private:
  static int _handler(Display* display, XErrorEvent* error) {
    // Innermost trap first. With an outer trap from serial 10 and an inner one from serial 20, an
    // error of request 15 passes the inner trap and lands in the outer.
    for (ErrorTrap* trap = _current; trap; trap = trap->_outer) {
      if (trap->_display == display && error->serial >= trap->_first_serial) {
        // Keeps the first error, as later ones may merely follow from it.
        if (!trap->_error) trap->_error = error->error_code;
        return 0;
      }
    }
    return _previous ? _previous(display, error) : 0;
  }

  Display* _display;
  unsigned long _first_serial;
  ErrorTrap* _outer;
  int _error = 0;
  // Errors are read on the thread that waits for them, so each thread has its own chain of traps.
  static thread_local ErrorTrap* _current;
  static XErrorHandler _previous;
};

thread_local ErrorTrap* ErrorTrap::_current = nullptr;
XErrorHandler ErrorTrap::_previous = nullptr;

// False creates a name the server does not know yet, instead of returning None for it.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Format-32 values of a property (as Xlib hands them: one long each); empty when it is missing.
std::vector<unsigned long> long_property(Display* display, Window w, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length counts 32-bit units, so at most 4096 values are read. If the property has a type
  // other than the requested one, the server sends no items and the result is empty too.
  if (XGetWindowProperty(display, w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual != None && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

std::string utf8_property(Display* display, Window w, Atom property) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length is again in 32-bit units, which here allows 4 * 4096 = 16384 bytes of text. Text
  // stored under another type, such as STRING, comes back empty, and window_title then turns to
  // WM_NAME.
  if (XGetWindowProperty(display, w, property, 0, 4096, False, atom(display, "UTF8_STRING"), &actual, &format,
                         &count, &after, &data) == Success &&
      actual != None && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

bool has_property(Display* display, Window w, Atom property) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Zero length asks for no data, only for the type. A type other than None proves that the
  // property exists, even when it is empty.
  const bool found = XGetWindowProperty(display, w, property, 0, 0, False, AnyPropertyType, &actual, &format, &count,
                                        &after, &data) == Success &&
                     actual != None;
  if (data) XFree(data);
  return found;
}

// XQueryTree lists children from the bottom of the stack to the top, and stacking_order and
// stack_order depend on that order. A window that has gone gives an empty list, provided that a
// trap catches the error.
std::vector<Window> children_of(Display* display, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, w, &root, &parent, &children, &count) && children) {
    result.assign(children, children + count);
  }
  if (children) XFree(children);
  return result;
}

// Tk puts each toplevel inside a wrapper window; shapes and properties belong on that wrapper. A window whose
// parent is the root is taken as its own top level.
Window wrapper_of(Display* display, Window w) {
  ErrorTrap trap(display);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  const bool found = XQueryTree(display, w, &root, &parent, &children, &count);
  if (children) XFree(children);
  // Zero tells callers that the window does not exist. The sync makes sure that no error is still
  // on its way when that is decided.
  if (trap.sync() || !found) return 0;
  // Exactly one level is climbed, so w must be the toplevel's own window and not a widget inside
  // it. A parent of 0 means that w is the root itself.
  return parent == root || parent == 0 ? w : parent;
}

Display* as_display(void* display) { return static_cast<Display*>(display); }

// With no background, the server paints nothing before Tk redraws, so a reshape or an unredirect shows no gap.
void clear_backgrounds(Display* display, Window w) {
  XSetWindowBackgroundPixmap(display, w, None);
  // Child windows paint backgrounds of their own, so clearing the top one alone would not be
  // enough.
  for (Window child : children_of(display, w)) clear_backgrounds(display, child);
}

bool key_pixel(Display* display, Colormap colormap, const std::string& colour, unsigned long* pixel) {
  XColor c{};
  if (!XParseColor(display, colormap, colour.c_str(), &c) || !XAllocColor(display, colormap, &c)) return false;
  *pixel = c.pixel;
  // Only the pixel number is needed for comparing, so the allocation is given back at once instead
  // of piling up with each call.
  XFreeColors(display, colormap, &c.pixel, 1, 0);
  return true;
}

// One bit per pixel, rows padded to bytes, least significant bit first: the layout XCreateBitmapFromData takes.
std::vector<char> content_mask(XImage* image, unsigned long key) {
  // Bits outside the colour masks, such as padding or alpha, must not make two equal colours
  // differ. Without masks the depth decides: depth 8 uses (1 << 8) - 1 = 255, and depth 32 or more
  // uses every bit.
  unsigned long used = image->red_mask | image->green_mask | image->blue_mask;
  if (!used) used = image->depth >= 32 ? ~0ul : (1ul << image->depth) - 1;
  // Rounded up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
  const int row_bytes = (image->width + 7) / 8;
  std::vector<char> bits(static_cast<size_t>(row_bytes) * image->height, 0);
  // With 32-bit pixels in the machine's own byte order, rows can be read directly as uint32_t.
  // Other layouts go through XGetPixel, which unpacks one pixel per call and is much slower.
  const bool direct = image->bits_per_pixel == 32 &&
                      image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
    char* out = bits.data() + static_cast<size_t>(y) * row_bytes;
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
      // A set bit keeps the pixel visible; key-coloured pixels stay 0 and are cut out. Pixel x =
      // 10 goes to byte 10 >> 3 = 1, bit 10 & 7 = 2.
      if ((pixel & used) != (key & used)) out[x >> 3] = static_cast<char>(out[x >> 3] | (1 << (x & 7)));
    }
  }
  return bits;
}

std::string window_title(Display* display, Window w) {
  // _NET_WM_NAME is UTF-8 by definition and is preferred. WM_NAME may use another encoding, so
  // Xlib has to convert it.
  std::string title = utf8_property(display, w, atom(display, "_NET_WM_NAME"));
  if (!title.empty()) return title;
  XTextProperty text{};
  if (!XGetWMName(display, w, &text)) return title;
  char** list = nullptr;
  int count = 0;
  // A positive result counts characters that could not be converted, and the list is still usable
  // then. Negative results are real failures.
  if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
    if (count > 0) title = list[0];
    XFreeStringList(list);
  }
  if (text.value) XFree(text.value);
  return title;
}

std::string window_type(Display* display, Window w) {
  // A window may list several types in order of preference, and only the first is used.
  // _NET_WM_WINDOW_TYPE_DIALOG becomes "dialog"; a name without the prefix is lowercased whole,
  // and a window without types gives an empty string.
  const auto types = long_property(display, w, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
  if (types.empty()) return "";
  char* name = XGetAtomName(display, types.front());
  if (!name) return "";
  std::string type = name;
  XFree(name);
  const std::string prefix = "_NET_WM_WINDOW_TYPE_";
  if (type.starts_with(prefix)) type.erase(0, prefix.size());
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type;
}

bool has_atom(const std::vector<unsigned long>& atoms, Atom a) {
  return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

bool is_maximized(Display* display, Window w) {
  const auto state = long_property(display, w, atom(display, "_NET_WM_STATE"), XA_ATOM);
  // Both directions are required, so a window stretched along one axis only does not count as
  // maximized.
  return has_atom(state, atom(display, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
         has_atom(state, atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool is_iconic(Display* display, Window w) {
  const Atom wm_state = atom(display, "WM_STATE");
  const auto state = long_property(display, w, wm_state, wm_state);
  // The first value of WM_STATE is the state itself. The _NET_WM_STATE check below also recognises
  // windows that the window manager marks as hidden there.
  if (!state.empty() && state.front() == IconicState) return true;
  const auto net_state = long_property(display, w, atom(display, "_NET_WM_STATE"), XA_ATOM);
  return has_atom(net_state, atom(display, "_NET_WM_STATE_HIDDEN"));
}

// The client window at or inside a window manager's frame: the first one that carries WM_STATE, or 0.
Window find_client(Display* display, Window w, Atom wm_state) {
  if (has_property(display, w, wm_state)) return w;
  // Depth first: the whole subtree of one child is searched before the next child, and the search
  // ends at the first match.
  for (Window child : children_of(display, w)) {
    if (const Window client = find_client(display, child, wm_state)) return client;
  }
  return 0;
}

// Top first. A window manager's stacking list when there is one, else the root's children.
std::vector<Window> stacking_order(Display* display, Window root) {
  std::vector<Window> order;
  for (unsigned long w : long_property(display, root, atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW)) {
    order.push_back(w);
  }
  if (order.empty()) {
    const Atom wm_state = atom(display, "WM_STATE");
    for (Window child : children_of(display, root)) {
      const Window client = find_client(display, child, wm_state);
      // A child without WM_STATE anywhere below it, such as an override-redirect popup, stands for
      // itself.
      order.push_back(client ? client : child);
    }
  }
  // Both sources list the bottom window first, so one reversal serves either of them.
  std::reverse(order.begin(), order.end());
  return order;
}

// False means that the window disappeared while it was being read; window_list then leaves it out.
// Callers need an active ErrorTrap, since such a window also raises X errors.
bool describe_window(Display* display, Window root, Window w, WindowInfo* info) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, w, &attributes)) return false;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child)) return false;
  auto extents = long_property(display, w, atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
  // A missing property becomes four zero borders, and the indexing below stays within range.
  extents.resize(4, 0);  // left, right, top, bottom
  const auto e = [&](int i) { return static_cast<int>(extents[i]); };
  info->id = w;
  // The client area grows by its frame: x 100 and width 800 with side borders of 4 give a left
  // edge of 96 and a width of 808.
  info->rect = {x - e(0), y - e(2), attributes.width + e(0) + e(1), attributes.height + e(2) + e(3)};
  info->viewable = attributes.map_state == IsViewable;
  info->iconic = is_iconic(display, w);
  info->maximized = is_maximized(display, w);
  info->title = window_title(display, w);
  info->type = window_type(display, w);
  XClassHint hint{};
  if (XGetClassHint(display, w, &hint)) {
    if (hint.res_class) info->window_class = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return true;
}

}  // namespace

std::unique_ptr<WindowSystem> make_window_system() { return std::make_unique<WindowSystemX11>(); }

const WindowSystemX11::Extensions& WindowSystemX11::_extensions(Display* display) {
  auto found = _known.find(display);
  if (found != _known.end()) return found->second;
  Extensions ext;
  int event_base = 0, error_base = 0, major = XCOMPOSITE_MAJOR, minor = XCOMPOSITE_MINOR;
  ext.composite = XCompositeQueryExtension(display, &event_base, &error_base) &&
                  XCompositeQueryVersion(display, &major, &minor);
  // Input shapes arrived with version 1.1 of the Shape extension; 1.0 offers only bounding and
  // clip shapes.
  ext.input_shape = XShapeQueryExtension(display, &event_base, &error_base) &&
                    XShapeQueryVersion(display, &major, &minor) && (major > 1 || minor >= 1);
  return _known.emplace(display, ext).first->second;
}

// Cuts the parts painted in key_colour out of the window's bounding shape. The pixels are read
// back right after redraw returns, so redraw must have painted the complete content on this
// display by then, not merely scheduled it.
bool WindowSystemX11::update_colour_key(NativeWindow w, const std::string& key_colour,
                                        const std::function<void()>& redraw) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) {
    log_line("颜色键: 窗口不存在");
    return false;
  }
  const bool redirected = _begin_offscreen(display, top);
  bool drawn = true;
  try {
    redraw();
  } catch (const std::exception& e) {
    // The exception ends here, so the remaining steps still run and the window does not stay
    // redirected. The result is false all the same.
    log_line(std::string("颜色键: 重绘失败: ") + e.what());
    drawn = false;
  }
  const bool shaped = _shape_to_content(display, top, key_colour);
  // Undoes only a redirect made by this call. Where another client holds the redirect, it stays as
  // it is.
  if (redirected) {
    ErrorTrap trap(display);
    XCompositeUnredirectWindow(display, top, CompositeRedirectManual);
    trap.sync();
  }
  return drawn && shaped;
}

// Draws the window off screen from here on (when the server lets this client redirect it; under a compositing
// manager it already is), with the full rectangle as its shape, so the new content is kept whole.
bool WindowSystemX11::_begin_offscreen(Display* display, Window top) {
  bool redirected = false;
  if (_extensions(display).composite) {
    ErrorTrap trap(display);
    XCompositeRedirectWindow(display, top, CompositeRedirectManual);
    // Only one client at a time may redirect a window manually. When a compositing manager already
    // does, the request fails with BadAccess, and the trap turns that into false.
    redirected = trap.sync() == 0;
  }
  ErrorTrap trap(display);
  clear_backgrounds(display, top);
  // None removes the mask of an earlier call. Areas cut out then may hold content now, and they
  // have to be drawn before they can be read.
  XShapeCombineMask(display, top, ShapeBounding, 0, 0, None, ShapeSet);
  trap.sync();
  return redirected;
}

bool WindowSystemX11::_shape_to_content(Display* display, Window top, const std::string& key_colour) {
  ErrorTrap trap(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, top, &attributes)) {
    log_line("颜色键: 窗口不存在");
    return false;
  }
  if (attributes.map_state != IsViewable) {
    // Its pixels cannot be read; an empty shape keeps a later map from showing the key colour.
    XShapeCombineRectangles(display, top, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    trap.sync();
    return false;
  }
  unsigned long key = 0;
  if (!key_pixel(display, attributes.colormap, key_colour, &key)) {
    log_line("颜色键: 无效的颜色 " + key_colour);
    return false;
  }
  // XGetImage fails on a window that is not viewable, hence the check above. Image and mask both
  // take their size from the attributes, so their pixels match one to one.
  XImage* image = XGetImage(display, top, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) {
    log_line("颜色键: 无法读取窗口内容");
    return false;
  }
  std::vector<char> bits = content_mask(image, key);
  XDestroyImage(image);
  const Pixmap mask = XCreateBitmapFromData(display, top, bits.data(), attributes.width, attributes.height);
  // The server copies the region out of the mask, so the pixmap can be freed immediately
  // afterwards.
  XShapeCombineMask(display, top, ShapeBounding, 0, 0, mask, ShapeSet);
  XFreePixmap(display, mask);
  // Shape requests have no reply; a failure becomes visible only after this sync.
  if (const int error = trap.sync()) {
    log_line("颜色键: 设置窗口形状失败 (X 错误 " + std::to_string(error) + ")");
    return false;
  }
  return true;
}

bool WindowSystemX11::set_click_through(NativeWindow w, bool on) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) {
    log_line("鼠标穿透: 窗口不存在");
    return false;
  }
  if (!_extensions(display).input_shape) {
    log_line("鼠标穿透: X 服务器不支持输入形状");
    return false;
  }
  ErrorTrap trap(display);
  if (on) {
    // An empty input region lets pointer events fall through to whatever lies below, while the
    // bounding shape, and with it the picture, stays unchanged.
    XShapeCombineRectangles(display, top, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  } else {
    // Without an input mask the window receives pointer events over its whole area again.
    XShapeCombineMask(display, top, ShapeInput, 0, 0, None, ShapeSet);
  }
  if (const int error = trap.sync()) {
    log_line("鼠标穿透: 设置失败 (X 错误 " + std::to_string(error) + ")");
    return false;
  }
  return true;
}

void WindowSystemX11::take_focus(NativeWindow w) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) return;
  ErrorTrap trap(display);
  // A window that is not viewable raises BadMatch here; the trap absorbs it and the caller is not
  // told. If the window later becomes unviewable, the focus goes to its parent.
  XSetInputFocus(display, top, RevertToParent, CurrentTime);
  trap.sync();
}

void WindowSystemX11::raise_window(NativeWindow w) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) return;
  ErrorTrap trap(display);
  XRaiseWindow(display, top);
  trap.sync();
}

// Direct children of the root, bottom first, whereas window_list runs top first. Under a
// reparenting window manager these are frames, so they should be matched with ids from
// screen_toplevel and not from toplevel_id.
std::vector<unsigned long> WindowSystemX11::stack_order(void* display_ptr) {
  Display* display = as_display(display_ptr);
  if (!display) return {};
  const std::vector<Window> children = children_of(display, DefaultRootWindow(display));
  return {children.begin(), children.end()};
}

unsigned long WindowSystemX11::screen_toplevel(NativeWindow w) {
  Display* display = as_display(w.display);
  if (!display || !w.window) return 0;
  ErrorTrap trap(display);
  Window current = w.window;
  // Climbs until the parent is the root, which passes the Tk wrapper and ends at the window
  // manager's frame if there is one. The result is 0 if the window vanishes on the way or lies
  // deeper than 16 levels.
  for (int depth = 0; depth < 16; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    const bool found = XQueryTree(display, current, &root, &parent, &children, &count);
    if (children) XFree(children);
    if (!found || parent == 0) break;
    if (parent == root) return trap.sync() ? 0 : current;
    current = parent;
  }
  trap.sync();
  return 0;
}

void WindowSystemX11::restack(NativeWindow w, unsigned long sibling, bool above) {
  Display* display = as_display(w.display);
  const Window top = screen_toplevel(w);
  // The server accepts a sibling only if it shares the window's parent, so sibling has to be a
  // child of the root, such as an id from stack_order. A window cannot be its own sibling either.
  if (!display || !top || !sibling || top == sibling) return;
  ErrorTrap trap(display);
  XWindowChanges changes{};
  changes.sibling = sibling;
  changes.stack_mode = above ? Above : Below;
  XConfigureWindow(display, top, CWSibling | CWStackMode, &changes);
  trap.sync();
}

Rect WindowSystemX11::screen_rect(NativeWindow w) {
  Display* display = as_display(w.display);
  const Window top = screen_toplevel(w);
  if (!display || !top) return {};
  ErrorTrap trap(display);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, top, &a) || trap.sync()) return {};
  // The root's children lie at root coordinates; their borders count.
  return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

void WindowSystemX11::force_topmost(NativeWindow w) {
  // The raise is all that an override-redirect window gets, because the window manager does not
  // manage it. The request further down is for managed windows.
  raise_window(w);
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) return;
  ErrorTrap trap(display);
  XWindowAttributes attributes;
  // A managed window asks the window manager to keep it above the others and out of the task bar.
  if (XGetWindowAttributes(display, top, &attributes) && !attributes.override_redirect &&
      attributes.map_state == IsViewable) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = top;
    event.xclient.message_type = atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(atom(display, "_NET_WM_STATE_ABOVE"));
    event.xclient.data.l[2] = static_cast<long>(atom(display, "_NET_WM_STATE_SKIP_TASKBAR"));
    event.xclient.data.l[3] = 1;  // from an application
    // Window managers listen on the root with these masks, so the message goes there, and its
    // window field names the window that is meant.
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  trap.sync();
}

bool WindowSystemX11::set_opacity(NativeWindow w, double alpha) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) {
    log_line("透明度: 窗口不存在");
    return false;
  }
  ErrorTrap trap(display);
  const Atom opacity = atom(display, "_NET_WM_WINDOW_OPACITY");
  // Written as a negation so that NaN lands here as well. Without the property a window counts as
  // fully opaque, so deleting it is enough for 1.0 and above.
  if (!(alpha < 1.0)) {
    XDeleteProperty(display, top, opacity);
  } else {
    // Scales to the full 32-bit range: 0.5 gives 2147483647, and negative values give 0. The
    // variable is an unsigned long because Xlib expects format-32 data as longs.
    const unsigned long value = static_cast<unsigned long>(std::max(alpha, 0.0) * 0xffffffffu);
    XChangeProperty(display, top, opacity, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  if (const int error = trap.sync()) {
    log_line("透明度: 设置失败 (X 错误 " + std::to_string(error) + ")");
    return false;
  }
  return true;
}

std::vector<WindowInfo> WindowSystemX11::window_list(void* display_ptr) {
  Display* display = as_display(display_ptr);
  std::vector<WindowInfo> windows;
  if (!display) return windows;
  ErrorTrap trap(display);  // windows may close while they are read; those are left out
  const Window root = DefaultRootWindow(display);
  for (Window w : stacking_order(display, root)) {
    WindowInfo info;
    if (describe_window(display, root, w, &info)) windows.push_back(std::move(info));
  }
  trap.sync();
  return windows;
}

// The Tk wrapper, or 0 when the window is gone; screen_toplevel may return a window manager's
// frame instead.
unsigned long WindowSystemX11::toplevel_id(NativeWindow w) {
  Display* display = as_display(w.display);
  return display ? wrapper_of(display, w.window) : 0;
}

bool WindowSystemX11::ctrl_down(void* display_ptr) {
  Display* display = as_display(display_ptr);
  if (!display) return false;
  // The keys that act as Control, so a remapped Ctrl counts too.
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return false;
  // One bit for each of the 256 possible key codes.
  char keys[32] = {};
  XQueryKeymap(display, keys);
  bool down = false;
  for (int i = 0; i < map->max_keypermod; ++i) {
    // The table holds max_keypermod codes per modifier, with 0 in unused slots. At 4 per modifier,
    // Control (index 2) has slots 8 to 11. Key code 37 is then looked up in byte 37 >> 3 = 4, bit
    // 37 & 7 = 5.
    const KeyCode code = map->modifiermap[ControlMapIndex * map->max_keypermod + i];
    if (code && (keys[code >> 3] & (1 << (code & 7)))) down = true;
  }
  XFreeModifiermap(map);
  return down;
}

void WindowSystemX11::sync(void* display_ptr) {
  if (Display* display = as_display(display_ptr)) XSync(display, False);
}

}  // namespace qv::platform

namespace qv::platform {

bool created_by(Display* display, XID id);  // resource_ids_x11.cpp

namespace {

// The client a window manager's frame holds: the window below it that carries WM_STATE; 0 for none.
Window client_in_frame(Display* display, Window frame, int depth) {
  for (Window child : children_of(display, frame)) {
    if (has_property(display, child, atom(display, "WM_STATE"))) return child;
    if (depth > 0)
      if (const Window inner = client_in_frame(display, child, depth - 1)) return inner;
  }
  return 0;
}

}  // namespace

WindowSystemX11::~WindowSystemX11() {
  if (_probe) XCloseDisplay(_probe);
}

// Window ids carry the creating connection's resource base, so a window of ours is told apart without any
// property of its own (override-redirect windows have none).
bool WindowSystemX11::owns_window_at(void* display_ptr, int x, int y) {
  Display* ours = as_display(display_ptr);
  if (!ours) return false;
  std::lock_guard lock(_probe_lock);
  if (!_probe) _probe = XOpenDisplay(DisplayString(ours));
  if (!_probe) return false;
  ErrorTrap trap(_probe);
  const Window root = DefaultRootWindow(_probe);
  Window within = root;
  // Down through a window manager's frame to the client inside it; a few levels suffice.
  for (int depth = 0; depth < 6; ++depth) {
    Window child = None;
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(_probe, root, within, x, y, &cx, &cy, &child) || child == None) return false;
    if (created_by(ours, child)) return true;
    // A frame's title bar and borders belong to whoever owns its client. A window that is a client itself (a
    // panel, say) is not looked into: it may hold a tray icon of ours.
    if (within == root && !has_property(_probe, child, atom(_probe, "WM_STATE"))) {
      const Window client = client_in_frame(_probe, child, 2);
      if (client && created_by(ours, client)) return true;
    }
    within = child;
  }
  return false;
}

}  // namespace qv::platform

namespace qv::platform {

bool WindowSystemX11::focus_in_other_client(void* display_ptr) {
  Display* display = as_display(display_ptr);
  if (!display) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)) return false;
  return !created_by(display, focus);
}

FrameExtents WindowSystemX11::frame_extents(NativeWindow w) {
  Display* display = as_display(w.display);
  const Window top = display ? wrapper_of(display, w.window) : 0;
  if (!top) return {};
  ErrorTrap trap(display);
  auto values = long_property(display, top, atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
  if (trap.sync() || values.size() < 4) return {};
  // Bounded: a frame wider than any screen is not one.
  auto side = [&](int i) { return static_cast<int>(std::min(values[i], 10000UL)); };
  return {side(0), side(1), side(2), side(3)};
}

}  // namespace qv::platform
