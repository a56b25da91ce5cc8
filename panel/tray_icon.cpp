#include "panel/tray_icon.h"

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "panel/rgba_canvas.h"
#include "panel/withdraw_in_place.h"
#include "platform/app_dir.h"
#include "platform/icon_file.h"
#include "platform/desktop_notification.h"

namespace qv {
namespace {

constexpr int kIconSize = 32;
constexpr int kNotifyPollMs = 50;
const char* const kMainWindow = ".";

cv::Mat drawn_icon() {
  cv::Mat img = rgba::blank(kIconSize, kIconSize);
  rgba::fill_ellipse(img, 2, 2, 29, 29, cv::Scalar(74, 144, 217, 255));
  rgba::fill_ellipse(img, 10, 10, 21, 21, cv::Scalar(255, 255, 255, 255));
  return img;
}

// A window manager has put the main window into a frame of its own.
bool framed_by_window_manager(tk::Interp& ui) {
  const auto frame = ui.eval({"wm", "frame", kMainWindow}), id = ui.eval({"winfo", "id", kMainWindow});
  return frame.ok && id.ok &&
         std::strtoul(frame.value.c_str(), nullptr, 16) != std::strtoul(id.value.c_str(), nullptr, 16);
}

}  // namespace

TrayIcon::TrayIcon(std::shared_ptr<tk::Interp> ui, PanelHost& app) : ui_(std::move(ui)), app_(app), timers_(*ui_) {
  timers_.after(kCreateDelayMs, [this] { _show_tray_icon(); });
}

TrayIcon::~TrayIcon() { _hide_tray_icon(); }

cv::Mat TrayIcon::_load_tray_icon_image(const std::filesystem::path& resource_dir) {
  const auto parent = resource_dir.parent_path();
  for (const auto& path : {resource_dir / "Quorvantis.ico", resource_dir / "Quorvantis.png",
                           parent / "Quorvantis.ico", parent / "Quorvantis.png"}) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    std::string error;
    if (const auto image = platform::read_rgba_image_file(path, &error))
      return rgba::resize(*image, kIconSize, kIconSize);
    std::cout << "[托盘] 加载图标失败 " << path.string() << ": " << error << std::endl;
  }
  return drawn_icon();
}

platform::TrayIconSpec TrayIcon::_icon_spec() {
  return {kName,
          kTitle,
          _load_tray_icon_image(platform::resource_dir()),
          {{"显示主窗口", [this] { _tray_show_window(); }, true},
           {"", nullptr, false},
           {"退出", [this] { _tray_quit(); }, false}}};
}

void TrayIcon::_show_tray_icon() {
  if (!_tray_icon) {
    std::string why;
    _tray_icon = platform::make_tray(*ui_, &why);
    if (!_tray_icon) {
      std::cout << "[托盘] 系统托盘功能不可用，无法显示托盘图标: " << why << std::endl;
      return;
    }
  }
  if (_tray_icon->exists() && _tray_icon->set_visible(true)) return;
  std::string error;
  if (!_tray_icon->create(_icon_spec(), &error)) {
    std::cout << "[托盘] 创建托盘图标失败: " << error << std::endl;
    return;
  }
  std::cout << "[托盘] 系统托盘图标已创建" << std::endl;
}

void TrayIcon::_hide_tray_icon() {
  if (!has_icon()) return;
  _tray_icon->set_visible(false);
  _tray_icon->remove();
}

void TrayIcon::_on_close_button() {
  if (app_.config().get(cfg::CLOSE_BUTTON_ACTION) != "minimize") {
    app_.stop();
    return;
  }
  _show_tray_icon();
  const unsigned generation = ++close_generation_;
  _wait_for_dock([this, generation](bool docked) {
    if (generation != close_generation_) return;
    if (!docked) {
      // Hidden with no tray icon to bring it back, the window would be lost; minimised, it stays within reach.
      // Without a window manager nothing can minimise it (Tk would wait for one in vain), so it stays as it is.
      std::cout << "[托盘] 没有可用的系统托盘，主窗口不隐藏到托盘" << std::endl;
      if (framed_by_window_manager(*ui_)) ui_->eval({"wm", "iconify", kMainWindow});
      return;
    }
    withdraw_in_place(*ui_, kMainWindow);
    if (!app_.config().get(cfg::TRAY_NOTIFY_SHOWN)) _show_tray_notify();
  });
}

void TrayIcon::_wait_for_dock(std::function<void(bool docked)> then, int checks_left) {
  if (icon_docked()) {
    then(true);
    return;
  }
  if (checks_left <= 0) {
    then(false);
    return;
  }
  timers_.after(kDockCheckMs, [this, then = std::move(then), checks_left]() mutable {
    _wait_for_dock(std::move(then), checks_left - 1);
  });
}

void TrayIcon::_tray_show_window() { _do_show_window(); }

void TrayIcon::_tray_quit() {
  _hide_tray_icon();
  // Stopping destroys every window, the menu that runs this action among them: it waits for the event's end.
  PanelHost* app = &app_;
  ui_->post([app] { app->stop(); });
}

void TrayIcon::_do_show_window() {
  ui_->eval({"wm", "deiconify", kMainWindow});
  ui_->eval({"raise", kMainWindow});
  ui_->eval({"focus", "-force", kMainWindow});
}

void TrayIcon::_show_tray_notify() {
  if (notifying_) return;
  notifying_ = true;
  _wait_for_dock([this](bool docked) {
    if (!docked) {  // nobody would see it: the next close to the tray tries again
      notifying_ = false;
      return;
    }
    // The service answers over the session bus, which may be slow: the call runs on a short-lived thread of its
    // own, which shares only the outcome.
    std::packaged_task<std::string()> send([] {
      std::string error;
      return platform::send_desktop_notification({kName, kTitle, kNotifyMessage}, &error) ? std::string()
                                                                                           : "桌面通知: " + error;
    });
    std::shared_future<std::string> sent = send.get_future().share();
    try {
      std::thread(std::move(send)).detach();
    } catch (const std::system_error& e) {
      std::cout << "[托盘通知] 发送失败: " << e.what() << std::endl;
      notifying_ = false;
      return;
    }
    _await_notification(std::move(sent));
  });
}

void TrayIcon::_await_notification(std::shared_future<std::string> sent) {
  if (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    timers_.after(kNotifyPollMs, [this, sent] { _await_notification(sent); });
    return;
  }
  notifying_ = false;
  const std::string notify_error = sent.get();
  if (notify_error.empty()) {
    _notify_shown();
    return;
  }
  // A tray host never says whether it showed a balloon, so the balloon is sent but the message is not counted
  // as shown: a later close with a notification service still shows it. The console has it once per run.
  if (fallback_given_) return;
  fallback_given_ = true;
  std::string error;
  if (has_icon()) _tray_icon->balloon(kTitle, kNotifyMessage, &error);
  std::cout << "[托盘] " << kNotifyMessage << std::endl;
}

void TrayIcon::_notify_shown() {
  app_.config().set(cfg::TRAY_NOTIFY_SHOWN, true);
  app_.config().save_user_config();
}

}  // namespace qv
