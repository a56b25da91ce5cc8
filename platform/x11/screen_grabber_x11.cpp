/*
 * Captures rectangles of the X root window as four-byte BGRX images and reports the size of that
 * window. Each calling thread gets its own connection, opened on first use and kept in a map until
 * close. Callers hold _life shared from the closed check to the end of their work, while close
 * takes it alone. A failed capture becomes a GrabError through ErrorTrap, which relies on the
 * process-wide handler that the constructor installs.
 */
#include "platform/x11/screen_grabber_x11.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>
#include <string>

namespace qv::platform {
namespace {

// Xlib's default error handler ends the process, and a rectangle that leaves the screen raises BadMatch. The
// handler is process-wide, so ours is installed once, catches only the errors of the request this thread is
// waiting for, and hands every other error to the handler it replaced (Tk's among them).
thread_local Display* t_trapped_display = nullptr;
// Xlib calls the handler on the thread that reads the error, here the one blocked in XGetImage, so
// these need no lock.
thread_local int t_trapped_error = 0;
XErrorHandler g_previous_handler = nullptr;

int trap_handler(Display* display, XErrorEvent* error) {
  if (display == t_trapped_display) {
    if (!t_trapped_error) t_trapped_error = error->error_code;
    return 0;
  }
  return g_previous_handler ? g_previous_handler(display, error) : 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) {
    t_trapped_display = display;
    t_trapped_error = 0;
  }
  // Clears the trap instead of restoring an earlier one, so traps on one thread must not nest.
  ~ErrorTrap() { t_trapped_display = nullptr; }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  int error() const { return t_trapped_error; }
};

std::string error_text(Display* display, int code) {
  char text[128] = {};
  XGetErrorText(display, code, text, sizeof text);
  return text;
}

std::string describe(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) + "+" +
         std::to_string(r.top);
}

// One channel of a pixel value, scaled to 8 bits, from its mask.
uchar channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit to shift to.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long value = (pixel & mask) >> shift;
  // Wide channels drop their low bits, narrow ones are stretched: 10-bit 1023 gives 1023 >> 2 =
  // 255, and 5-bit 31 gives 31 * 255 / 31 = 255.
  return static_cast<uchar>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

Image to_bgrx(XImage* image) {
  cv::Mat out(image->height, image->width, CV_8UC4);
  // Such pixels already lie in memory as blue, green, red and a spare byte, so whole rows can be
  // copied. The spare byte keeps what the server sent, while the slow path writes 0.
  const bool native = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < image->height; ++y) {
    uchar* row = out.ptr<uchar>(y);
    if (native) {
      std::memcpy(row, image->data + static_cast<size_t>(y) * image->bytes_per_line, out.cols * 4ul);
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      row[4 * x] = channel(pixel, image->blue_mask);
      row[4 * x + 1] = channel(pixel, image->green_mask);
      row[4 * x + 2] = channel(pixel, image->red_mask);
      row[4 * x + 3] = 0;
    }
  }
  return Image(std::move(out));
}

}  // namespace

X11ScreenGrabber::X11ScreenGrabber() {
  // A second installation would store trap_handler as its own predecessor, and forwarding an error
  // would then never end.
  static std::once_flag installed;
  std::call_once(installed, [] {
    XInitThreads();
    g_previous_handler = XSetErrorHandler(&trap_handler);
  });
}

X11ScreenGrabber::~X11ScreenGrabber() { close(); }

Display* X11ScreenGrabber::_connection() {
  std::lock_guard lock(_connections_mutex);
  Display*& display = _connections[std::this_thread::get_id()];
  if (!display) display = XOpenDisplay(nullptr);
  if (!display) {
    // Otherwise the null entry made by the look-up would stay in the map, and close would pass it
    // to XCloseDisplay.
    _connections.erase(std::this_thread::get_id());
    throw GrabError("cannot open the X display");
  }
  return display;
}

Rect X11ScreenGrabber::virtual_screen() {
  std::shared_lock lock(_life);
  if (_closed) throw GrabError("the screen grabber is closed");
  Display* display = _connection();
  // The root window spans every monitor; its geometry is read live, so a resized screen is seen at once.
  Window root_return;
  int x, y;
  unsigned int width, height, border, depth;
  if (!XGetGeometry(display, DefaultRootWindow(display), &root_return, &x, &y, &width, &height, &border, &depth))
    throw GrabError("cannot read the screen size");
  return Rect{0, 0, static_cast<int>(width), static_cast<int>(height)};
}

Image X11ScreenGrabber::grab(const Rect& rect) {
  if (rect.width <= 0 || rect.height <= 0) throw GrabError("empty rectangle " + describe(rect));
  std::shared_lock lock(_life);
  if (_closed) throw GrabError("the screen grabber is closed");
  Display* display = _connection();
  XImage* image = nullptr;
  int error = 0;
  {
    // XGetImage waits for its reply, so its error has been handled by the time it returns and no
    // XSync is needed.
    ErrorTrap trap(display);
    image = XGetImage(display, DefaultRootWindow(display), rect.left, rect.top, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    error = trap.error();
  }
  if (!image) {
    throw GrabError("cannot grab " + describe(rect) + (error ? ": " + error_text(display, error) : std::string()));
  }
  Image pixels = to_bgrx(image);
  XDestroyImage(image);
  return pixels;
}

void X11ScreenGrabber::close() {
  // Waits for running grabs to finish. Later callers find _closed set and throw before they could
  // open a new connection.
  std::unique_lock lock(_life);
  if (_closed) return;
  _closed = true;
  std::lock_guard connections_lock(_connections_mutex);
  for (auto& [thread, display] : _connections) XCloseDisplay(display);
  _connections.clear();
}

std::shared_ptr<ScreenGrabber> open_screen_grabber() { return std::make_shared<X11ScreenGrabber>(); }

}  // namespace qv::platform
