/*
 * Builds a borderless, topmost Tk notice, shows it in the middle of the primary monitor and
 * destroys it when its seconds run out or its button is pressed. The constructor runs the whole
 * sequence: widgets in a withdrawn window, measuring and placing, then the first tick, which
 * re-arms itself through a timer. Both endings go through _close(), which reads the box's Tcl
 * variable. An empty _window marks the tip as closed.
 */
#include "panel/startup_tip.h"

#include <cstdlib>

#include "panel/popup_placement.h"

namespace qv {
namespace {

using tk::Arg;

constexpr const char* kBlue = "#1565C0";

Arg yahei(int size, bool bold = false) {
  return bold ? Arg{"Microsoft YaHei", size, "bold"} : Arg{"Microsoft YaHei", size};
}

// Numbers start at 1 and are not reused in a process, so two tips never share a window path or a
// Tcl variable.
int next_tip_number() {
  static int n = 0;
  return ++n;
}

}  // namespace

StartupTip::StartupTip(std::shared_ptr<tk::Interp> ui, Config& config)
    : ui_(std::move(ui)), config_(config), commands_(*ui_), timers_(*ui_) {
  const std::string n = std::to_string(next_tip_number());
  _window = ".qv_startup_tip" + n;
  _hide_var = "::qv_startup_tip_hide" + n;
  _build();
  _place();
  _remaining = kSeconds;
  // The first tick runs at once: it shows 10 and leaves 9. The tick that finds 0 comes ten seconds
  // later and closes the tip.
  _tick();
}

// Does not apply the box; only _close() saves it. The variable belongs to the interpreter, not to
// the window, so it is removed separately, even after _close().
StartupTip::~StartupTip() {
  if (is_open()) ui_->eval({"destroy", _window});
  ui_->eval({"unset", "-nocomplain", _hide_var});
}

void StartupTip::_build() {
  const std::string w = _window, outer = w + ".outer", in = outer + ".in", row = in + ".row";
  ui_->call({"toplevel", w, "-background", kBlue});
  // Stays withdrawn until _place() has moved it, so it does not flash up at a default position.
  ui_->call({"wm", "withdraw", w});
  ui_->call({"wm", "overrideredirect", w, 1});
  ui_->call({"wm", "attributes", w, "-topmost", 1});
  ui_->eval({"wm", "attributes", w, "-alpha", 0.95});
  ui_->call({"frame", outer, "-background", kBlue, "-padx", 2, "-pady", 2});
  ui_->call({"pack", outer, "-fill", "both", "-expand", 1});
  ui_->call({"frame", in, "-background", "white", "-padx", 20, "-pady", 15});
  ui_->call({"pack", in, "-fill", "both", "-expand", 1});

  ui_->call({"label", in + ".title", "-text", "岚枢翻译 使用提示", "-font", yahei(13, true), "-foreground", kBlue,
             "-background", "white"});
  ui_->call({"pack", in + ".title", "-anchor", "w", "-pady", Arg{0, 10}});
  const char* tip =
      "本程序主要用于软件界面翻译。\n"
      "如需大范围翻译，建议使用截屏翻译功能。\n"
      "\n"
      "初始运行时，词库正在加载...\n"
      "请稍等片刻。";
  ui_->call({"label", in + ".tip", "-text", tip, "-font", yahei(10), "-foreground", "#333333", "-background", "white",
             "-justify", "left"});
  ui_->call({"pack", in + ".tip", "-anchor", "w"});

  ui_->call({"frame", row, "-background", "white"});
  ui_->call({"pack", row, "-fill", "x", "-pady", Arg{10, 0}});
  _countdown_label = row + ".count";
  ui_->call({"label", _countdown_label, "-text", std::to_string(kSeconds) + "秒后自动关闭", "-font", yahei(9),
             "-foreground", "#999999", "-background", "white"});
  ui_->call({"pack", _countdown_label, "-side", "left"});
  // Starts the box unticked; ticking it stores Tk's default on-value "1", which _close() compares
  // with.
  ui_->call({"set", _hide_var, 0});
  ui_->call({"checkbutton", row + ".hide", "-text", "不再显示", "-variable", _hide_var, "-font", yahei(9),
             "-foreground", "#666666", "-background", "white", "-activebackground", "white", "-selectcolor", "white",
             "-highlightthickness", 0});
  ui_->call({"pack", row + ".hide", "-side", "left", "-padx", Arg{10, 0}});
  ui_->call({"button", row + ".close", "-text", "关闭", "-font", yahei(9), "-foreground", "white", "-background",
             kBlue, "-relief", "flat", "-padx", 8, "-pady", 1, "-cursor", "hand2", "-command",
             commands_.add([this] { _close(); })});
  ui_->call({"pack", row + ".close", "-side", "right"});
}

void StartupTip::_place() {
  // Tk computes the layout when idle; without this the requested size would not yet reflect the
  // packed widgets.
  ui_->call({"update", "idletasks"});
  auto number = [this](const std::vector<Arg>& args) { return std::atoi(ui_->eval(args).value.c_str()); };
  const int w = number({"winfo", "reqwidth", _window}), h = number({"winfo", "reqheight", _window});
  const Point corner = centred_on_primary(platform::monitors(ui_->x_display()), w, h);
  ui_->call({"wm", "geometry", _window, "+" + std::to_string(corner.x) + "+" + std::to_string(corner.y)});
  ui_->call({"wm", "deiconify", _window});
  ui_->eval({"raise", _window});
}

void StartupTip::_tick() {
  if (!is_open()) return;
  if (_remaining <= 0) {
    _close();
    return;
  }
  ui_->eval({_countdown_label, "configure", "-text", std::to_string(_remaining) + "秒后自动关闭"});
  --_remaining;
  timers_.after(1000, [this] { _tick(); });
}

void StartupTip::_close() {
  if (!is_open()) return;
  // Only a ticked box writes the setting; an unticked one leaves it as it was.
  if (ui_->eval({"set", _hide_var}).value == "1") {
    config_.set(cfg::SHOW_STARTUP_TIP, false);
    config_.save_user_config();
  }
  timers_.cancel_all();
  ui_->eval({"destroy", _window});
  // Makes a second call, and the destructor's destroy, do nothing.
  _window.clear();
}

}  // namespace qv
