#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <tk.h>

#include <string>
#include <vector>

#include "platform/argb_window.h"

namespace qv::platform {
namespace {

int note_error(ClientData data, XErrorEvent*) {
  *static_cast<bool*>(data) = true;
  return 0;
}

// Tk's own handler chain catches the errors of the requests sent while it lives, so none ends the process.
class TkErrorTrap {
 public:
  explicit TkErrorTrap(Display* d) : display_(d), handler_(Tk_CreateErrorHandler(d, -1, -1, -1, note_error, &failed_)) {}
  ~TkErrorTrap() { Tk_DeleteErrorHandler(handler_); }
  bool failed() {
    XSync(display_, False);
    return failed_;
  }

 private:
  Display* display_;
  bool failed_ = false;
  Tk_ErrorHandler handler_;
};

// The pointer-input shape goes on Tk's wrapper, the parent of the window Tk names.
Window wrapper_of(Display* d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return w;
  if (children) XFree(children);
  return parent && parent != root ? parent : w;
}

std::vector<XRectangle> x_rectangles(const std::vector<Rect>& rects) {
  std::vector<XRectangle> out;
  for (const Rect& r : rects)
    if (r.width > 0 && r.height > 0)
      out.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.width),
                     static_cast<unsigned short>(r.height)});
  return out;
}

// The rows' runs of pixels from alpha 128 on.
std::vector<XRectangle> opaque_runs(const cv::Mat& bgra) {
  std::vector<XRectangle> runs;
  for (int y = 0; y < bgra.rows; ++y) {
    const auto* row = bgra.ptr<cv::Vec4b>(y);
    for (int x = 0; x < bgra.cols;) {
      if (row[x][3] < 128) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < bgra.cols && row[x][3] >= 128) ++x;
      runs.push_back({static_cast<short>(start), static_cast<short>(y), static_cast<unsigned short>(x - start), 1});
    }
  }
  return runs;
}

void set_shape(Display* d, Window w, int kind, std::vector<XRectangle> rects) {
  XShapeCombineRectangles(d, w, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet, Unsorted);
}


Atom compositor_selection(Display* d) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
  return XInternAtom(d, name.c_str(), False);
}

}  // namespace

bool compositor_running(void* display) {
  auto* d = static_cast<Display*>(display);
  if (!d) return false;
  return XGetSelectionOwner(d, compositor_selection(d)) != None;
}

bool has_argb_visual(void* display) {
  auto* d = static_cast<Display*>(display);
  XVisualInfo info;
  return d && XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &info);
}

bool put_argb_pixels(NativeWindow w, const cv::Mat& bgra) {
  auto* d = static_cast<Display*>(w.display);
  if (!d || !w.window || bgra.empty() || bgra.type() != CV_8UC4) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w.window, &attributes) || attributes.depth != 32) return false;
  TkErrorTrap trap(d);
  const cv::Mat pixels = bgra.isContinuous() ? bgra : bgra.clone();
  // B, G, R, A bytes are the little-endian 0xAARRGGBB pixels of a 32-bit TrueColor visual.
  XImage* image = XCreateImage(d, attributes.visual, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data),
                               static_cast<unsigned>(pixels.cols), static_cast<unsigned>(pixels.rows), 32,
                               static_cast<int>(pixels.step));
  if (!image) return false;
  image->byte_order = LSBFirst;
  GC gc = XCreateGC(d, w.window, 0, nullptr);
  XPutImage(d, w.window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(pixels.cols), static_cast<unsigned>(pixels.rows));
  XFreeGC(d, gc);
  image->data = nullptr;  // the pixels belong to the caller
  XDestroyImage(image);
  return !trap.failed();
}

bool shape_argb_window(NativeWindow w, const cv::Mat& bgra, const std::vector<Rect>& input) {
  auto* d = static_cast<Display*>(w.display);
  if (!d || !w.window || bgra.type() != CV_8UC4) return false;
  TkErrorTrap trap(d);
  const Window top = wrapper_of(d, w.window);
  std::vector<XRectangle> shape = opaque_runs(bgra), taken = x_rectangles(input);
  shape.insert(shape.end(), taken.begin(), taken.end());
  set_shape(d, top, ShapeBounding, std::move(shape));
  set_shape(d, top, ShapeInput, std::move(taken));
  return !trap.failed();
}

bool set_input_region(NativeWindow w, const std::vector<Rect>& input) {
  auto* d = static_cast<Display*>(w.display);
  if (!d || !w.window) return false;
  TkErrorTrap trap(d);
  set_shape(d, wrapper_of(d, w.window), ShapeInput, x_rectangles(input));
  return !trap.failed();
}

}  // namespace qv::platform
