#include "app/screen_translator_app.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "panel/control_panel.h"
#include "panel/withdraw_in_place.h"
#include "platform/app_dir.h"
#include "screenshot/float_context.h"
#include "translation/clean_display.h"

namespace qv {
namespace {

const std::string kLine55(55, '='), kDash55(55, '-');

}  // namespace

ScreenTranslatorApp::ScreenTranslatorApp(std::shared_ptr<tk::Interp> interp)
    : root_(std::move(interp)), hotkeys_(config_), timers_(*root_), commands_(*root_) {
  // Colour names are the window system's: settle them once here, never at each draw.
  config_.set_colour_check([root = root_](const std::string& colour) {
    return !root->on_ui_thread() || root->eval({"winfo", "rgb", ".", colour}).ok;
  });
  config_.load_user_config();
  root_->call({"wm", "withdraw", "."});
  window_system_ = platform::make_window_system();
  tk_display_ = root_->x_display();
  capture_ = std::make_unique<ScreenCapture>(config_);
  translator_ = std::make_shared<TextTranslator>(config_);
  recognizer_ = std::make_unique<Recognizer>(config_);
  line_front_ = std::make_unique<LineTranslator>(translator_, platform::resource_dir());
  hover_translator_ = std::make_unique<LineFrontTranslator>(*line_front_, *translator_,
                                                            [this] { return state_._translate_cancel.load(); });
  hover_ocr_ = std::make_unique<RecognizerOcr>(*recognizer_);
  HoverPanel status{[this] { if (panel_) panel_->show_recognizing(); },
                    [this] { if (panel_) panel_->show_translate_idle(); },
                    [this](const std::string& s) { if (panel_) panel_->update_stats(s); }};
  view_ = std::make_unique<HoverView>(root_, config_, *window_system_, state_, *hover_translator_, status);
  own_windows_ = std::make_unique<OwnWindows>(*root_, *window_system_);
  hover_capture_ = std::make_unique<ClearedCapture>(*capture_, *root_, [this] { return _clear_for_grab(); });
  annotation_toolbar_ = std::make_shared<ToolbarAdapter>(root_, *window_system_);
  screenshot_trans_ = std::make_unique<ScreenshotTranslator>(
      ScreenshotParts{root_, config_, *window_system_, *recognizer_, *line_front_,
                      [](const std::string& t) { return _clean_display(t); }, *this,
                      make_annotation_binding(root_, annotation_toolbar_)});
  annotation_toolbar_->state().set_covers([this] { return screenshot_trans_->cover_windows(); });
  panel_ = std::make_unique<ControlPanel>(root_, *this);

  trigger_ = std::make_unique<HoverTrigger>(config_, state_, *this, settle_timer_);
  worker_ = std::make_unique<HoverWorker>(
      HoverWorkerParts{config_, state_, *trigger_, *hover_capture_, *hover_ocr_, *hover_translator_, *view_});
  worker_->start();

  mouse_listener_ = platform::make_input_hooks({[this](int x, int y) { trigger_->_on_mouse_move(x, y); }, nullptr,
                                                [this](int x, int y) { trigger_->_on_wheel(x, y); }});
  keyboard_listener_ =
      platform::make_input_hooks({nullptr, [this](const platform::KeyEvent& e) { _on_key_event(e); }, nullptr});
}

ScreenTranslatorApp::~ScreenTranslatorApp() = default;

void ScreenTranslatorApp::print_banner() const {
  // The engine may be null; the banner then shows it as unavailable instead of asking for its
  // name.
  const auto& engine = recognizer_->_ocr_engine();
  const std::string engine_line = engine ? engine->name() + " (" + engine->runtime() + ")" : "不可用";
  std::cout << kLine55 << "\n"
            << "  岚枢翻译 Quorvantis Translate 3.7.0\n"
            << kLine55 << "\n"
            << "  翻译服务: " << config_.get(cfg::TRANSLATION_SERVICE) << " (在线回退)\n"
            << "  OCR 缓存: " << config_.get(cfg::OCR_CACHE_SIZE) << " 条 (图像哈希去重)\n"
            << "  OCR引擎: " << engine_line << "\n"
            << "  热键: Alt+1 切换 | Alt+2 截图翻译 | Alt+3 范围标记\n"
            << kDash55 << "\n"
            << "  鼠标停留 → 中文浮在英文上方(透明)\n"
            << "  Alt+2 截图 → 中文覆盖英文原位\n"
            << "  Alt+3 范围标记 → 框选区域OCR翻译标记\n"
            << kLine55 << std::endl;
}

void ScreenTranslatorApp::run() {
  print_banner();
  mouse_listener_->start();
  keyboard_listener_->start();
  root_->call({"wm", "deiconify", "."});
  // The settle timer's thread reads the main window's rectangle; keep a copy whenever the window moves, resizes,
  // shows or hides.
  const std::string publish = commands_.add([this] { _publish_main_window(); });
  for (const char* event : {"<Configure>", "<Map>", "<Unmap>"}) root_->call({"bind", ".", event, publish});
  root_->call({"update", "idletasks"});
  _publish_main_window();
  if (config_.get(cfg::SHOW_STARTUP_TIP)) _startup_tip = std::make_unique<StartupTip>(root_, config_);
  _poll_ui_flags();
  root_->main_loop();
  stop();
}

void ScreenTranslatorApp::_publish_main_window() {
  auto num = [this](const char* what) { return std::atoi(root_->eval({"winfo", what, "."}).value.c_str()); };
  // Hidden in the tray or minimised, its rectangle holds other programs' text.
  if (root_->eval({"winfo", "exists", "."}).value != "1" || root_->eval({"winfo", "ismapped", "."}).value != "1") {
    state_.main_window.store(std::nullopt);
    return;
  }
  state_.main_window.store(Rect{num("rootx"), num("rooty"), num("width"), num("height")});
}

void ScreenTranslatorApp::stop() {
  // The stop() posted by the signal watcher and the one at the end of run() both arrive here, and
  // only the first runs the body. Nothing inside may call stop() again on the same thread, as
  // call_once would not return.
  std::call_once(stopped_, [this] {
    _cleanup_tray();
    if (_mini_bar) _mini_bar->destroy();
    _mini_bar.reset();
    running_ = false;
    // Sources of work end first: the worker, the trigger and both hooks stop before the capture is
    // closed, and the timers are cancelled before the main window is destroyed, so the flag pump
    // does not run against a window that is gone.
    worker_->stop();
    trigger_->stop();
    mouse_listener_->stop();
    keyboard_listener_->stop();
    capture_->close();
    timers_.cancel_all();
    state_.main_window.store(std::nullopt);
    root_->eval({"destroy", "."});
    root_->begin_shutdown();
  });
}

void ScreenTranslatorApp::_cleanup_tray() {
  if (panel_) panel_->_hide_tray_icon();
}

void ScreenTranslatorApp::enter_minimal_mode() {
  withdraw_in_place(*root_, ".");
  if (!_mini_bar)
    _mini_bar = std::make_unique<FloatingMiniBar>(root_, *this, *window_system_, [this] {
      _minimal_mode = false;
      if (panel_) panel_->_update_minimal_btn(false);
    });
  _mini_bar->show();
  _minimal_mode = true;
}

void ScreenTranslatorApp::set_ui_flag(std::string_view flag) { _ui_flags.set(flag); }

std::vector<std::shared_ptr<HookLayer>> ScreenTranslatorApp::range_mark_layers() const {
  std::lock_guard lock(range_mark_lock_);
  // Copied under the lock into base-class pointers: the caller walks its own list without the
  // lock, and its shared ownership keeps each layer alive even if the list is cleared meanwhile.
  return {_range_mark_layers.begin(), _range_mark_layers.end()};
}

void ScreenTranslatorApp::_poll_ui_flags() {
  _ui_flags.drain([this](UiFlag flag) {
    switch (flag) {
      case UiFlag::update_overlays:
        if (view_->indicator().model().follows_pointer())
          view_->indicator()._update_position(state_.mouse_x, state_.mouse_y);
        break;
      case UiFlag::hide_overlay: _safe_overlay_hide(); break;
      case UiFlag::hide_interact: view_->hide_layer(); break;
    }
  });
  timers_.after(50, [this] { _poll_ui_flags(); });
}

void ScreenTranslatorApp::_safe_overlay_hide() { view_->overlay().hide(); }

void ScreenTranslatorApp::prepare_recognition() {
  if (const auto& engine = recognizer_->_ocr_engine()) engine->warm_up();
}

bool ScreenTranslatorApp::over_own_window(int x, int y) const {
  return window_system_->owns_window_at(tk_display_, x, y);
}

std::vector<std::shared_ptr<InteractLayer>> ScreenTranslatorApp::_visible_range_marks() const {
  std::lock_guard lock(range_mark_lock_);
  std::vector<std::shared_ptr<InteractLayer>> shown;
  for (const auto& l : _range_mark_layers)
    if (l->visible()) shown.push_back(l);
  return shown;
}

GrabClearing ScreenTranslatorApp::_clear_for_grab() {
  GrabClearing cleared{view_->clear_for_grab(_visible_range_marks()), {}};
  // The rest stay where the user has them and are painted out of the image instead.
  for (const auto& w : own_windows_->shown()) cleared.blank.push_back(w.rect);
  return cleared;
}

void ScreenTranslatorApp::_hide_range_mark_layers(bool forget) {
  std::vector<std::shared_ptr<InteractLayer>> layers;
  {
    // The lock covers only the copy. The layers are hidden after it is released, because the mutex
    // is not recursive and would deadlock if hide() led back to a method that takes it.
    std::lock_guard lock(range_mark_lock_);
    layers = _range_mark_layers;
    if (forget) _range_mark_layers.clear();
  }
  for (auto& l : layers)
    if (l->visible()) l->hide();
}

void ScreenTranslatorApp::toggle_enabled() {
  const bool now = !state_.enabled;
  if (now) state_.enabled = true;
  else state_.switch_off();
  root_->post([this, now] {
    if (panel_) panel_->update_status(now);
  });
  if (_minimal_mode && _mini_bar) _mini_bar->update_toggle_state(now);
  if (!now) {
    // A job under way ends on its own, but nothing of it reaches the screen.
    view_->hide_all();
    // Switching off drops the marks from the list as well; Esc passes false and leaves the hidden
    // ones listed.
    _hide_range_mark_layers(true);
  }
}

void ScreenTranslatorApp::start_screenshot_translation() {
  // The bar goes before the selection opens, so that it is not part of the frozen screen;
  // on_selection_closed() brings it back if minimal mode still holds.
  if (_minimal_mode && _mini_bar) _mini_bar->hide();
  root_->post([this] { _open_selection(false); });
}

void ScreenTranslatorApp::start_range_mark() {
  if (_minimal_mode && _mini_bar) _mini_bar->hide();
  root_->post([this] { _open_selection(true); });
}

void ScreenTranslatorApp::_open_selection(bool range_mark) {
  // A selection opened again over an open one finds the program's windows gone already.
  const bool hid_own = !state_.selection_open && own_windows_->withdraw([this](const std::string& path) {
    if (path == ".") return true;
    for (const auto& f : screenshot_trans_->float_contexts())
      if (f->win == path) return true;  // floats are the user's pictures: they may be taken again
    return false;
  });
  state_.selection_open = true;
  state_.cancel_job();  // a job under way draws nothing over the selection
  if (!view_->begin_freeze(_visible_range_marks()) && !hid_own) {
    screenshot_trans_->start(range_mark);
    return;
  }
  // Without a compositor the windows below need a moment to repaint what the hidden ones covered.
  timers_.after(int(HoverView::kRepaint.count()), [this, range_mark] { screenshot_trans_->start(range_mark); });
}

void ScreenTranslatorApp::on_selection_closed() {
  state_.selection_open = false;
  view_->end_freeze();
  own_windows_->restore();
  if (_minimal_mode && _mini_bar) _mini_bar->show();
}

void ScreenTranslatorApp::add_range_mark_layer(std::shared_ptr<InteractLayer> layer) {
  std::lock_guard lock(range_mark_lock_);
  // Layers leave this list only through _hide_range_mark_layers(true), so one that is merely
  // hidden stays in it; _visible_range_marks() filters those out.
  _range_mark_layers.push_back(std::move(layer));
}

void ScreenTranslatorApp::rebind_float_hotkeys() {
  if (screenshot_trans_) screenshot_trans_->_rebind_annotation_tool_hotkeys();
}

void ScreenTranslatorApp::_on_key_event(const platform::KeyEvent& e) {
  const HookKey key{e.character, e.special, e.is_alt, e.is_ctrl, (e.modifiers & platform::KeyEvent::ALT) != 0,
                    (e.modifiers & platform::KeyEvent::CTRL) != 0};
  if (e.press) _on_key_press(key);
  else _on_key_release(key);
}

void ScreenTranslatorApp::_on_key_press(const HookKey& key) {
  // Only the matching happens in the hook's callback. The actions touch Tk windows, so each is
  // posted to the UI thread.
  switch (hotkeys_.on_press(key)) {
    case HotkeyAction::esc: root_->post([this] { _esc_action(); }); break;
    case HotkeyAction::toggle: root_->post([this] { toggle_enabled(); }); break;
    case HotkeyAction::select: root_->post([this] { start_screenshot_translation(); }); break;
    case HotkeyAction::range_mark: root_->post([this] { start_range_mark(); }); break;
    case HotkeyAction::none: break;
  }
}

void ScreenTranslatorApp::_on_key_release(const HookKey& key) { hotkeys_.on_release(key); }

void ScreenTranslatorApp::_esc_action() {
  // One press undoes one level: an open selection first, then the visible hover layer together
  // with its job, then the range marks. With a layer and marks on screen, the first Esc hides the
  // layer and the second the marks.
  if (screenshot_trans_->selection_open()) {
    screenshot_trans_->_cancel();
    return;
  }
  if (auto layer = view_->interact_layer(); layer && layer->visible()) {
    layer->hide();
    state_.cancel_job();
    return;
  }
  _hide_range_mark_layers(false);
}

}  // namespace qv
