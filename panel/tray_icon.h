#pragma once
// The tray icon with its menu and one-time balloon, and the main window's close action (hide to the tray or stop).
// Everything runs on the UI thread: the tray facility delivers its menu actions through the Tk event loop.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "panel/panel_host.h"
#include "platform/tray.h"
#include "tk/interp.h"

namespace qv {

class TrayIcon {
 public:
  static constexpr const char* kName = "Quorvantis";
  static constexpr const char* kTitle = "Quorvantis 岚枢翻译";
  static constexpr const char* kNotifyMessage = "Quorvantis已最小化到系统托盘，双击图标可恢复窗口";
  static constexpr int kCreateDelayMs = 500;
  // A tray host embeds a new icon a moment after it is made: it is looked for this often, this long apart.
  static constexpr int kDockChecks = 20;
  static constexpr int kDockCheckMs = 100;

  // The icon is created kCreateDelayMs after construction, once the main window stands.
  TrayIcon(std::shared_ptr<tk::Interp> ui, PanelHost& app);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The main window's close button: to the tray by CLOSE_BUTTON_ACTION "minimize", else the application stops.
  void _on_close_button();
  // Creates the icon, or makes the existing one visible.
  void _show_tray_icon();
  // Takes the icon away; the application's stop calls it too.
  void _hide_tray_icon();
  // The menu's actions.
  void _tray_show_window();
  void _tray_quit();
  void _do_show_window();
  // The one-time message, once a tray host shows the icon: a desktop notification, remembered as shown once the
  // desktop's notification service took it. Else the tray's balloon and a console line, once per run, and the
  // message is tried again at a later close.
  void _show_tray_notify();

  bool has_icon() const { return _tray_icon && _tray_icon->exists(); }
  bool icon_docked() const { return _tray_icon && _tray_icon->docked(); }

  // 32 x 32 RGBA: the first icon file of the resource folder or its parent that loads, else a drawn blue disc
  // with a white centre.
  static cv::Mat _load_tray_icon_image(const std::filesystem::path& resource_dir);

 private:
  platform::TrayIconSpec _icon_spec();
  // Runs `then` with true as soon as the icon is docked, or with false after kDockChecks looks in vain.
  void _wait_for_dock(std::function<void(bool docked)> then, int checks_left = kDockChecks);
  void _await_notification(std::shared_future<std::string> sent);
  void _notify_shown();

  std::shared_ptr<tk::Interp> ui_;
  PanelHost& app_;
  tk::TimerSet timers_;
  std::unique_ptr<platform::Tray> _tray_icon;  // the facility; it holds at most one icon
  unsigned close_generation_ = 0;              // a later close supersedes an earlier one still waiting
  bool notifying_ = false;
  bool fallback_given_ = false;  // the balloon and console line went out this run
};

}  // namespace qv
