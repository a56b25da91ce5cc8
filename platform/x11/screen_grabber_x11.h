#pragma once
// Screen capture on X11: XGetImage of the root window, one X connection per calling thread.
#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "platform/screen_grabber.h"

namespace qv::platform {

class X11ScreenGrabber : public ScreenGrabber {
 public:
  X11ScreenGrabber();
  ~X11ScreenGrabber() override;

  Rect virtual_screen() override;
  Image grab(const Rect& rect) override;
  void close() override;

 private:
  Display* _connection();  // the calling thread's own connection, opened on first use; caller holds _life shared

  std::shared_mutex _life;  // grabs share it; close takes it alone, so it never frees a connection in use
  bool _closed = false;
  std::mutex _connections_mutex;
  std::map<std::thread::id, Display*> _connections;
};

}  // namespace qv::platform
