#pragma once
// Desktop notifications through the freedesktop notification service on the session bus (the desktop's own
// notification bubbles). Blocking: the call waits for the service's answer, so callers run it off the UI thread.
#include <string>

namespace qv::platform {

struct DesktopNotification {
  std::string app_name;
  std::string title;
  std::string message;
  int timeout_ms = 10000;
};

// True once the service took the notification; false with the reason in `error` when there is no session bus,
// no service on it, or the service refused. Safe from any thread; calls are serialised.
bool send_desktop_notification(const DesktopNotification& notification, std::string* error);

}  // namespace qv::platform
