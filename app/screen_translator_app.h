#pragma once
// The application object: builds and owns every component for the whole run, runs the main loop and shuts down.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/config.h"
#include "app/hotkeys.h"
#include "app/ui_flags.h"
#include "panel/panel_host.h"
#include "tk/interp.h"

namespace qv {

class ControlPanel;
namespace platform {
class InputHooks;
struct KeyEvent;
}

class ScreenTranslatorApp : public PanelHost {
 public:
  explicit ScreenTranslatorApp(std::shared_ptr<tk::Interp> interp);
  ~ScreenTranslatorApp() override;

  void run();
  void stop() override;
  void toggle_enabled() override;
  void start_screenshot_translation() override;
  void start_range_mark() override;

  Config& config() override { return config_; }
  bool enabled() const override { return enabled_; }
  tk::Interp& tk() { return *root_; }

  void _poll_ui_flags();
  void _safe_overlay_hide();
  void _cleanup_tray();
  void _on_key_press(const HookKey& key);
  void _on_key_release(const HookKey& key);
  void print_banner() const;

 private:
  void _esc_action();
  void create_hooks();
  void start_hooks();
  void stop_hooks();
  std::string ocr_engine_name() const;

  Config config_;
  std::atomic<bool> running_{true};
  std::atomic<bool> enabled_{false};
  std::shared_ptr<tk::Interp> root_;
  std::unique_ptr<ControlPanel> panel_;
  UiFlags _ui_flags;
  HotkeyMatcher hotkeys_;
  tk::TimerSet timers_;
  std::once_flag stopped_;
};

}  // namespace qv
