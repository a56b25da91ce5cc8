/*
 * Turns a pointer position into a screen grab and records where the configured box lies in it.
 * capture_around_mouse reads the sizes anew on each call, has plan_capture_box fit them to the
 * current virtual screen, then grabs and converts to RGB. The widening travels with the image so
 * that box columns can be told from extra ones.
 */
#include "recognition/capture_around_mouse.h"

#include <algorithm>

namespace qv {

CaptureBox plan_capture_box(int x, int y, int width, int height, int extend, int screen_width, int screen_height) {
  const int box_left = std::max(0, x - width / 2);
  const int box_top = std::max(0, y - height / 2);
  const int extend_left = std::min(extend, box_left);
  const int left = box_left - extend_left;
  const int grab_width = std::min(width + 2 * extend, screen_width - left);
  const int grab_height = std::min(height, screen_height - box_top);
  // With x 1900, width 200, extend 100 and a screen 1920 wide, the box starts at 1800 and the grab
  // at 1700; only 220 columns remain, so extend_right is 220 - 200 - 100 = -80.
  return {left, box_top, grab_width, grab_height, extend_left, grab_width - width - extend_left};
}

ScreenCapture::ScreenCapture(Config& config) : _config(config), _grabber(platform::open_screen_grabber()) {}

CaptureResult ScreenCapture::capture_around_mouse(int mouse_x, int mouse_y) {
  // Sizes from a hand-edited settings file may be zero or negative; a box needs at least one pixel.
  const int width = std::max(1, _config.get(cfg::RANGE_CAPTURE_WIDTH));
  const int height = std::max(1, _config.get(cfg::RANGE_CAPTURE_HEIGHT));
  const int extend = std::max(0, _config.get(cfg::SMART_EXTEND_PX));
  const Rect screen = _grabber->virtual_screen();
  const CaptureBox box = plan_capture_box(mouse_x, mouse_y, width, height, extend, screen.width, screen.height);
  Image pixels = _grabber->grab(Rect{box.left, box.top, box.width, box.height});
  return {bgrx_to_rgb(pixels), box.left, box.top, box.extend_left, box.extend_right};
}

Rect ScreenCapture::virtual_screen() { return _grabber->virtual_screen(); }

void ScreenCapture::close() { _grabber->close(); }

}  // namespace qv
