#pragma once
// The application object: builds and owns every component for the whole run, runs the main loop and shuts down.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "settings/config.h"
#include "app/float_annotation_adapter.h"
#include "app/hotkeys.h"
#include "app/ui_flags.h"
#include "hover/hover_parts.h"
#include "hover/hover_state.h"
#include "hover/hover_trigger.h"
#include "hover/hover_view.h"
#include "hover/hover_worker.h"
#include "hover/interact_layer.h"
#include "hover/own_windows.h"
#include "hover/thread_timer.h"
#include "panel/mini_bar.h"
#include "panel/panel_host.h"
#include "panel/startup_tip.h"
#include "platform/input_hooks.h"
#include "platform/window_system.h"
#include "recognition/capture_around_mouse.h"
#include "recognition/recognizer.h"
#include "screenshot/screenshot_host.h"
#include "screenshot/screenshot_translator.h"
#include "tk/interp.h"
#include "translation/line_translator.h"
#include "translation/text_translator.h"

namespace qv {

class ControlPanel;

class ScreenTranslatorApp : public PanelHost, public HoverTriggerHost, public ScreenshotHost {
 public:
  explicit ScreenTranslatorApp(std::shared_ptr<tk::Interp> interp);
  // Defined in the .cpp, because ControlPanel is incomplete here and unique_ptr needs the whole
  // type to delete it.
  ~ScreenTranslatorApp() override;

  void run();
  void stop() override;
  void toggle_enabled() override;
  void start_screenshot_translation() override;
  void start_range_mark() override;
  void enter_minimal_mode() override;
  void rebind_float_hotkeys() override;

  // ScreenshotHost
  void on_selection_closed() override;
  void add_range_mark_layer(std::shared_ptr<InteractLayer> layer) override;
  void clear_translate_cancel() override { state_._translate_cancel = false; }

  Config& config() override { return config_; }
  // Ownership stays here; the pointer is good only as long as this object.
  TextTranslator* translator() override { return translator_.get(); }
  bool enabled() const override { return state_.enabled; }

  // HoverTriggerHost: read on the mouse-hook and timer threads.
  void set_ui_flag(std::string_view flag) override;
  // Needs view_, which the constructor builds before the trigger and the hooks that lead here.
  bool overlay_visible() const override { return view_->overlay().visible(); }
  std::shared_ptr<HookLayer> interact_layer() const override { return view_->interact_layer(); }
  std::vector<std::shared_ptr<HookLayer>> range_mark_layers() const override;
  bool over_own_window(int x, int y) const override;
  void prepare_recognition() override;

  void _poll_ui_flags();
  void _safe_overlay_hide();
  void _cleanup_tray();
  void _on_key_press(const HookKey& key);
  void _on_key_release(const HookKey& key);

 private:
  void print_banner() const;
  void _esc_action();
  void _hide_range_mark_layers(bool forget);
  std::vector<std::shared_ptr<InteractLayer>> _visible_range_marks() const;
  // UI thread, before a hover grab: hides every hover window and names the program's other windows on screen.
  GrabClearing _clear_for_grab();
  // UI thread: a selection freezes the screen without any window of the program in it but the floats and the main
  // window, and holds hover until it ends.
  void _open_selection(bool range_mark);
  void _publish_main_window();
  void _on_key_event(const platform::KeyEvent& event);

  Config config_;
  std::atomic<bool> running_{true};
  std::shared_ptr<tk::Interp> root_;
  std::unique_ptr<platform::WindowSystem> window_system_;
  void* tk_display_ = nullptr;  // read here on the UI thread: Tk finds it only there
  std::unique_ptr<ScreenCapture> capture_;
  std::shared_ptr<TextTranslator> translator_;
  mutable std::mutex range_mark_lock_;
  std::vector<std::shared_ptr<InteractLayer>> _range_mark_layers;
  std::unique_ptr<Recognizer> recognizer_;
  std::unique_ptr<LineTranslator> line_front_;
  std::unique_ptr<LineFrontTranslator> hover_translator_;
  std::unique_ptr<RecognizerOcr> hover_ocr_;
  std::unique_ptr<OwnWindows> own_windows_;
  std::unique_ptr<ClearedCapture> hover_capture_;
  std::unique_ptr<HoverView> view_;
  std::shared_ptr<ToolbarAdapter> annotation_toolbar_;
  std::unique_ptr<ScreenshotTranslator> screenshot_trans_;
  std::unique_ptr<ControlPanel> panel_;
  // Null until minimal mode is first entered and again after stop(), so users test it along with
  // _minimal_mode.
  std::unique_ptr<FloatingMiniBar> _mini_bar;
  // Set by enter_minimal_mode() and cleared by the bar's callback; while it is true, a selection
  // hides the bar and shows it again afterwards.
  bool _minimal_mode = false;
  std::unique_ptr<StartupTip> _startup_tip;
  HoverState state_;
  ThreadTimer settle_timer_;
  std::unique_ptr<HoverTrigger> trigger_;
  UiFlags _ui_flags;
  std::unique_ptr<HoverWorker> worker_;
  HotkeyMatcher hotkeys_;
  std::unique_ptr<platform::InputHooks> mouse_listener_;
  std::unique_ptr<platform::InputHooks> keyboard_listener_;
  tk::TimerSet timers_;
  tk::CommandSet commands_;
  std::once_flag stopped_;
};

}  // namespace qv
