#pragma once
// Screen capture: the virtual screen's geometry and the pixels of any rectangle of it as 32-bit B, G, R, X.
#include <memory>
#include <stdexcept>

#include "common/geometry.h"
#include "platform/image.h"

namespace qv::platform {

// A grab or geometry query that failed: no display, a rectangle off the screen, or a grabber already closed.
class GrabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScreenGrabber {
 public:
  virtual ~ScreenGrabber() = default;
  // The rectangle that spans all monitors, in screen pixels. Throws GrabError.
  virtual Rect virtual_screen() = 0;
  // The pixels of `rect` as a 4-channel B, G, R, X image. Throws GrabError. Callable from any thread.
  virtual Image grab(const Rect& rect) = 0;
  // Releases the grabber; later calls throw GrabError. Idempotent; waits for grabs running on other threads.
  virtual void close() = 0;
};

std::shared_ptr<ScreenGrabber> open_screen_grabber();

}  // namespace qv::platform
