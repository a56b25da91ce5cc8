#pragma once
// The settings window "⚙ 设置": one scrollable column of rows, each showing one setting and changing it at
// once (every change writes its key and saves the file), the hotkey rows, the about texts and autostart.
//
// Widget paths: the window ".settings"; its column ".settings.scroll.body" holds rows named pathway, domain,
// indicator, preset, size, extend, extension, font, colour, position, display, mask, interact, close, each with
// its label ".name" and its controls ".ctl" (segmented buttons ".ctl.b0", ".ctl.b1", ...), the hotkey rows
// hk1..hk19, ".about.readme", ".about.notice" and ".autostart"; ".settings.bottom.restore" restores the defaults.
#include <memory>

#include "panel/autostart.h"
#include "panel/settings_host.h"
#include "tk/interp.h"

namespace qv {

class SettingsView;

class SettingsWindow {
 public:
  static constexpr const char* kPath = ".settings";

  SettingsWindow(std::shared_ptr<tk::Interp> tk, SettingsHost& host, AutoStart autostart = AutoStart());
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // The gear's command: builds the window from the current settings, or brings the open one forward.
  void _open_settings();
  bool is_open() const;

 private:
  std::shared_ptr<tk::Interp> tk_;
  SettingsHost& host_;
  AutoStart autostart_;
  tk::TimerSet timers_;
  std::unique_ptr<SettingsView> _settings_win;
  unsigned generation_ = 0;  // which window a deferred drop belongs to
};

}  // namespace qv
