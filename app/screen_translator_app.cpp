#include "app/screen_translator_app.h"

#include <iostream>
#include <string>

#include "panel/control_panel.h"

namespace qv {
namespace {

const std::string kLine55(55, '='), kDash55(55, '-');

}  // namespace

ScreenTranslatorApp::ScreenTranslatorApp(std::shared_ptr<tk::Interp> interp)
    : root_(std::move(interp)), hotkeys_(config_), timers_(*root_) {
  config_.load_user_config();
  root_->call({"wm", "withdraw", "."});
  panel_ = std::make_unique<ControlPanel>(root_, *this);
  create_hooks();
}

ScreenTranslatorApp::~ScreenTranslatorApp() = default;

void ScreenTranslatorApp::print_banner() const {
  std::cout << kLine55 << "\n"
            << "  岚枢翻译 Quorvantis Translate 3.7.0\n"
            << kLine55 << "\n"
            << "  翻译服务: " << config_.get(cfg::TRANSLATION_SERVICE) << " (在线回退)\n"
            << "  OCR 缓存: " << config_.get(cfg::OCR_CACHE_SIZE) << " 条 (图像哈希去重)\n"
            << "  OCR引擎: " << ocr_engine_name() << "\n"
            << "  热键: Alt+1 切换 | Alt+2 截图翻译 | Alt+3 范围标记\n"
            << kDash55 << "\n"
            << "  鼠标停留 → 中文浮在英文上方(透明)\n"
            << "  Alt+2 截图 → 中文覆盖英文原位\n"
            << "  Alt+3 范围标记 → 框选区域OCR翻译标记\n"
            << kLine55 << std::endl;
}

void ScreenTranslatorApp::run() {
  print_banner();
  start_hooks();
  root_->call({"wm", "deiconify", "."});
  if (config_.get(cfg::SHOW_STARTUP_TIP)) std::cout << "[启动提示] 启动提示窗口尚未提供" << std::endl;
  _poll_ui_flags();
  root_->main_loop();
  stop();
}

void ScreenTranslatorApp::stop() {
  std::call_once(stopped_, [this] {
    _cleanup_tray();
    running_ = false;
    stop_hooks();
    timers_.cancel_all();
    panel_.reset();
    root_->eval({"destroy", "."});
    root_->begin_shutdown();
  });
}

void ScreenTranslatorApp::_cleanup_tray() {}

void ScreenTranslatorApp::_poll_ui_flags() {
  if (!_ui_flags.empty()) {
    _ui_flags.take(UiFlag::update_overlays);
    if (_ui_flags.take(UiFlag::hide_overlay)) _safe_overlay_hide();
    _ui_flags.take(UiFlag::hide_interact);
    if (_ui_flags.take(UiFlag::show_recognizing) && panel_) panel_->show_recognizing();
  }
  timers_.after(50, [this] { _poll_ui_flags(); });
}

void ScreenTranslatorApp::_safe_overlay_hide() {}

void ScreenTranslatorApp::toggle_enabled() {
  const bool now = !enabled_;
  enabled_ = now;
  root_->post([this, now] {
    if (panel_) panel_->update_status(now);
  });
  if (!now) _safe_overlay_hide();
}

void ScreenTranslatorApp::start_screenshot_translation() {
  std::cout << "[截图翻译] 截图翻译尚未提供" << std::endl;
}

void ScreenTranslatorApp::start_range_mark() { std::cout << "[范围模式] 范围标记尚未提供" << std::endl; }

void ScreenTranslatorApp::_on_key_press(const HookKey& key) {
  switch (hotkeys_.on_press(key)) {
    case HotkeyAction::esc: root_->post([this] { _esc_action(); }); break;
    case HotkeyAction::toggle: root_->post([this] { toggle_enabled(); }); break;
    case HotkeyAction::select: root_->post([this] { start_screenshot_translation(); }); break;
    case HotkeyAction::range_mark: root_->post([this] { start_range_mark(); }); break;
    case HotkeyAction::none: break;
  }
}

void ScreenTranslatorApp::_on_key_release(const HookKey& key) { hotkeys_.on_release(key); }

void ScreenTranslatorApp::_esc_action() {}

void ScreenTranslatorApp::create_hooks() {}
void ScreenTranslatorApp::start_hooks() {}
void ScreenTranslatorApp::stop_hooks() {}
std::string ScreenTranslatorApp::ocr_engine_name() const { return "Tesseract (LSTM)"; }

}  // namespace qv
