#pragma once
// The capture of hover translation: a box of screen around the pointer, widened on both sides.
#include <memory>
#include <stdexcept>

#include "settings/config.h"
#include "platform/image.h"
#include "platform/screen_grabber.h"

namespace qv {

struct CaptureResult {
  Image image;           // RGB, as large as the grab
  int left = 0;          // screen position of the image's top-left corner
  int top = 0;
  int extend_left = 0;   // image columns left of the configured box
  int extend_right = 0;  // image columns right of it; negative where the right screen edge cuts into the box
  // The configured box's width as the capture used it (the setting may have changed since, or been out of range).
  int box_width() const { return image.width() - extend_left - extend_right; }
};

// The grab rectangle for a point. The box shifts to start at the left and top screen edges and is cut at the
// right and bottom ones; `width`, `height` and `extend` are the configured box size and its widening.
struct CaptureBox {
  int left, top, width, height, extend_left, extend_right;
  bool operator==(const CaptureBox&) const = default;
};
CaptureBox plan_capture_box(int x, int y, int width, int height, int extend, int screen_width, int screen_height);

class ScreenCapture {
 public:
  explicit ScreenCapture(Config& config);
  // Grabs the box around (mouse_x, mouse_y) with the current settings. Throws platform::GrabError.
  CaptureResult capture_around_mouse(int mouse_x, int mouse_y);
  // The rectangle spanning all monitors. Throws platform::GrabError.
  Rect virtual_screen();
  // Releases the grabber; idempotent, and safe while the hover worker grabs.
  void close();

 private:
  Config& _config;
  std::shared_ptr<platform::ScreenGrabber> _grabber;
};

}  // namespace qv
