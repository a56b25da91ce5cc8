#include "platform/components.h"

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <curl/curl.h>

#include <iostream>

namespace qv::platform {

std::vector<std::string> missing_required_components() {
  std::vector<std::string> missing;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    missing.emplace_back("X11 显示连接 (屏幕捕获与全局输入钩子)");
  } else {
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(display, &major, &minor)) missing.emplace_back("X RECORD 扩展 (全局输入钩子)");
    XCloseDisplay(display);
  }
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  if (!curl || !(curl->features & CURL_VERSION_SSL)) missing.emplace_back("libcurl 的 HTTPS 支持");
  return missing;
}

}  // namespace qv::platform

namespace qv::platform {

namespace {

// The last handler of the chain every other one (the toolkit's among them) falls back to: a failed window request
// is one console line, never the end of the process as with Xlib's default.
int log_x_error(Display* display, XErrorEvent* error) {
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text - 1);
  std::cout << "[窗口] X 错误: " << text << " (请求 " << int(error->request_code) << "." << int(error->minor_code)
            << ")" << std::endl;
  return 0;
}

}  // namespace

void init_window_system_threads() {
  XInitThreads();
  XSetErrorHandler(&log_x_error);
}

}  // namespace qv::platform
