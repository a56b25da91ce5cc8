// Desktop notifications through libnotify, which speaks the freedesktop notification protocol over D-Bus.
#include <libnotify/notify.h>

#include <mutex>

#include "platform/desktop_notification.h"

namespace qv::platform {
namespace {

std::mutex& notify_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool send_desktop_notification(const DesktopNotification& notification, std::string* error) {
  // libnotify keeps process-wide state (its application name and bus proxy): one caller at a time.
  std::lock_guard lock(notify_lock());
  if (!notify_is_initted() && !notify_init(notification.app_name.c_str())) {
    if (error) *error = "无法初始化桌面通知";
    return false;
  }
  // Without a server that answers, libnotify may still report a notification as sent.
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocol = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &protocol)) {
    if (error) *error = "没有桌面通知服务";
    return false;
  }
  for (char* s : {name, vendor, version, protocol}) g_free(s);
  NotifyNotification* n =
      notify_notification_new(notification.title.c_str(), notification.message.c_str(), nullptr);
  notify_notification_set_app_name(n, notification.app_name.c_str());
  notify_notification_set_timeout(n, notification.timeout_ms);
  GError* failure = nullptr;
  const bool shown = notify_notification_show(n, &failure);
  if (!shown && error) *error = failure ? failure->message : "桌面通知服务未接受通知";
  if (failure) g_error_free(failure);
  g_object_unref(n);
  return shown;
}

}  // namespace qv::platform
