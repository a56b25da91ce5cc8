/*
 * Covers the screen with a window and copies pictures into it, so that a test knows the colour at
 * each screen position. The constructor returns once the window is exposed, and show() once the
 * server has handled the drawing, so a grab over another connection can follow at once. The
 * picture stays up as long as the object lives.
 */
#pragma once
// Puts a known picture on the whole X screen: an override-redirect window filled with the given RGB pixels.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <stdexcept>

#include "platform/image.h"

namespace qv::test {

class ScreenPainter {
 public:
  ScreenPainter() : _display(XOpenDisplay(nullptr)) {
    if (!_display) throw std::runtime_error("no X display");
    const int screen = DefaultScreen(_display);
    _width = DisplayWidth(_display, screen);
    _height = DisplayHeight(_display, screen);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving, resizing or framing the window, so window and screen
    // coordinates agree.
    attributes.override_redirect = True;
    // Without this mask no Expose event would arrive and the wait below would never end.
    attributes.event_mask = ExposureMask;
    _window = XCreateWindow(_display, RootWindow(_display, screen), 0, 0, _width, _height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(_display, _window);
    XEvent event;
    XWindowEvent(_display, _window, ExposureMask, &event);  // mapped and viewable
  }
  ~ScreenPainter() {
    XDestroyWindow(_display, _window);
    XCloseDisplay(_display);
  }
  ScreenPainter(const ScreenPainter&) = delete;
  ScreenPainter& operator=(const ScreenPainter&) = delete;

  int width() const { return _width; }
  int height() const { return _height; }

  // Shows `rgb` (as large as the screen) and waits until the server has drawn it.
  void show(const Image& rgb) {
    const int screen = DefaultScreen(_display);
    // Has to come from malloc, as XDestroyImage releases it with free.
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(_width) * _height * 4));
    for (int y = 0; y < _height; ++y) {
      for (int x = 0; x < _width; ++x) {
        const cv::Vec3b p = rgb.mat().at<cv::Vec3b>(y, x);
        char* out = data + (static_cast<size_t>(y) * _width + x) * 4;
        // Blue, green, red, unused: a 32-bit little-endian pixel with red in the higher bits.
        out[0] = static_cast<char>(p[2]);
        out[1] = static_cast<char>(p[1]);
        out[2] = static_cast<char>(p[0]);
        out[3] = 0;
      }
    }
    XImage* image = XCreateImage(_display, DefaultVisual(_display, screen), DefaultDepth(_display, screen), ZPixmap,
                                 0, data, _width, _height, 32, 0);
    XPutImage(_display, _window, DefaultGC(_display, screen), image, 0, 0, 0, 0, _width, _height);
    XDestroyImage(image);  // frees `data`
    XSync(_display, False);
  }

 private:
  Display* _display;
  Window _window = 0;
  int _width = 0, _height = 0;
};

}  // namespace qv::test
