#pragma once
// The start-up tip: a small notice centred on the screen that counts down ten seconds and closes itself; its box
// "不再显示" turns the tip off for later starts.
#include <memory>
#include <string>

#include "settings/config.h"
#include "tk/interp.h"

namespace qv {

class StartupTip {
 public:
  static constexpr int kSeconds = 10;

  // Builds, places and shows the window and starts the count-down.
  StartupTip(std::shared_ptr<tk::Interp> ui, Config& config);
  ~StartupTip();
  StartupTip(const StartupTip&) = delete;
  StartupTip& operator=(const StartupTip&) = delete;

  // Applies the box and destroys the window; the "关闭" button and the end of the count-down call it.
  void _close();
  bool is_open() const { return !_window.empty(); }
  const std::string& window_path() const { return _window; }

 private:
  void _build();
  void _place();
  void _tick();

  std::shared_ptr<tk::Interp> ui_;
  Config& config_;
  tk::CommandSet commands_;
  tk::TimerSet timers_;
  std::string _window, _countdown_label, _hide_var;
  int _remaining = kSeconds;
};

}  // namespace qv
