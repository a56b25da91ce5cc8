/*
 * Builds the main window's widgets inside the root window "." and keeps their texts and colours in
 * step with the program's state. Clicks leave through PanelHost or open the settings window, and
 * the host answers by calling update_status, show_recognizing or show_translate_idle, which only
 * reconfigure existing widgets. The hotkey strings and the switch label are members because the
 * press and release bindings read them when the event happens. The constructor creates the
 * settings window and the tray object last, after the widgets.
 */
#include "panel/control_panel.h"

#include <iostream>

#include "common/utf8.h"
#include "panel/main_window_texts.h"
#include "platform/app_dir.h"
#include "platform/icon_file.h"
#include "platform/shell.h"

namespace qv {
namespace {

using tk::Arg;
using namespace main_window;

const char* kWebSite = "https://www.quorvantis.com/";

Arg yahei(int size, bool bold = false) {
  return bold ? Arg{"Microsoft YaHei", size, "bold"} : Arg{"Microsoft YaHei", size};
}
Arg segoe(int size) { return Arg{"Segoe UI", size}; }

}  // namespace

// refresh_hotkey_display calls the host's rebind_float_hotkeys from in here, so the host must be
// able to take that call before it holds a finished panel.
ControlPanel::ControlPanel(std::shared_ptr<tk::Interp> interp, PanelHost& app)
    : tk_(std::move(interp)), app_(app), commands_(*tk_) {
  tk_->call({"wm", "title", ".", "Quorvantis Translate"});
  set_icon();
  tk_->call({"wm", "resizable", ".", 0, 0});
  tk_->call({"wm", "minsize", ".", 310, 280});
  tk_->call({"wm", "attributes", ".", "-topmost", 1});
  tk_->call({".", "configure", "-background", kBG});
  // Without this handler Tk would destroy the root window on a click on the close button, and the
  // whole interface with it.
  tk_->call({"wm", "protocol", ".", "WM_DELETE_WINDOW", commands_.add([this] { _on_close(); })});
  refresh_hotkey_display();
  build_header();
  build_status_card();
  build_buttons();
  build_footer();
  // SettingsHost is a private base, so the conversion has to be made inside the class.
  _settings_win = std::make_unique<SettingsWindow>(tk_, static_cast<SettingsHost&>(*this));
  _tray_icon = std::make_unique<TrayIcon>(tk_, app_);
}

std::filesystem::path ControlPanel::resource_dir() const { return platform::resource_dir(); }

void ControlPanel::set_icon() {
  // The ICO file in the resource folder, else in the folder above it; the default icon stays when neither loads.
  const auto dir = platform::resource_dir();
  const int rgba_offsets[4] = {0, 1, 2, 3};
  for (const auto& path : {dir / "Quorvantis.ico", dir.parent_path() / "Quorvantis.ico"}) {
    const auto icon = platform::read_ico_file(path, nullptr);
    if (!icon) continue;
    // A matrix with gaps between its rows is copied into a packed one. `pixels` also keeps the
    // data alive while put_photo reads it.
    const cv::Mat pixels = icon->isContinuous() ? *icon : icon->clone();
    // "-default" gives the icon to toplevels created later as well. A picture that Tk refuses does
    // not end the search: the loop goes on to the next path.
    if (tk_->put_photo("qv_window_icon", pixels.data, pixels.cols, pixels.rows, static_cast<int>(pixels.step), 4,
                       rgba_offsets) &&
        tk_->eval({"wm", "iconphoto", ".", "-default", "qv_window_icon"}).ok)
      return;
  }
}

// Registers the click command and creates a flat button, but does not lay it out: the caller sets
// the font and packs or grids the returned path.
std::string ControlPanel::button(const std::string& path, const std::string& text, const char* fg, const char* bg,
                                 const char* active_bg, std::function<void()> command) {
  tk_->call({"button", path, "-text", text, "-foreground", fg, "-background", bg, "-activebackground", active_bg,
             "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0, "-cursor", "hand2", "-command",
             commands_.add(std::move(command))});
  return path;
}

void ControlPanel::build_header() {
  tk_->call({"frame", ".hdr", "-background", kACCENT, "-height", 36});
  tk_->call({"pack", ".hdr", "-side", "top", "-fill", "x"});
  // Without this the frame would shrink to fit its labels and ignore the height of 36.
  tk_->call({"pack", "propagate", ".hdr", 0});
  tk_->call({"label", ".hdr.title", "-text", "岚枢翻译", "-font", yahei(12, true), "-foreground", "#FFFFFF",
             "-background", kACCENT});
  tk_->call({"pack", ".hdr.title", "-side", "left", "-padx", Arg{10, 2}, "-pady", 4});
  tk_->call({"label", ".hdr.latin", "-text", "Quorvantis", "-font", segoe(8), "-foreground", "#a0c4e8",
             "-background", kACCENT});
  tk_->call({"pack", ".hdr.latin", "-side", "left"});
  button(".hdr.minimal", "☰", "#c8ddf0", kACCENT, kACCENT, [this] { _enter_minimal_mode(); });
  tk_->call({".hdr.minimal", "configure", "-font", segoe(9), "-padx", 4, "-pady", 0});
  tk_->call({"pack", ".hdr.minimal", "-side", "right", "-padx", Arg{0, 6}});
}

void ControlPanel::build_status_card() {
  tk_->call({"frame", ".card", "-background", kCARD, "-padx", 10, "-pady", 6});
  tk_->call({"pack", ".card", "-side", "top", "-fill", "x", "-padx", 6, "-pady", Arg{6, 2}});
  // The card and the switch both start in the "off" look without asking the host; update_status
  // brings in the real state.
  const auto look = status_look(false);
  tk_->call({"label", ".card.status", "-text", look.text, "-font", yahei(11, true), "-foreground", look.colour,
             "-background", kCARD, "-anchor", "w"});
  tk_->call({"pack", ".card.status", "-side", "top", "-anchor", "w"});
  const std::string service = "→ 翻译通路: " + pathway_label(app_.config().get(cfg::TRANSLATION_PATHWAY));
  tk_->call({"label", ".card.service", "-text", service, "-font", yahei(9), "-foreground", kTEXT2, "-background",
             kCARD, "-anchor", "w"});
  tk_->call({"pack", ".card.service", "-side", "top", "-anchor", "w", "-pady", Arg{2, 0}});
}

void ControlPanel::build_buttons() {
  tk_->call({"frame", ".row1", "-background", kBG});
  tk_->call({"pack", ".row1", "-side", "top", "-fill", "x", "-padx", 6, "-pady", Arg{4, 2}});
  const auto look = switch_look(false);
  // Must hold the idle label before the first press, since the release puts this string back.
  switch_text_ = look.text;
  button(".row1.toggle", look.text, "#FFFFFF", look.bg, look.active_bg, [this] { app_.toggle_enabled(); });
  tk_->call({".row1.toggle", "configure", "-font", yahei(10, true), "-activeforeground", "#000000"});
  tk_->call({"pack", ".row1.toggle", "-fill", "x"});

  tk_->call({"frame", ".row2", "-background", kBG});
  tk_->call({"pack", ".row2", "-side", "top", "-fill", "x", "-padx", 6, "-pady", 2});
  button(".row2.ss", "截图翻译", "#FFFFFF", kCYAN, "#1565C0", [this] { app_.start_screenshot_translation(); });
  button(".row2.rm", "范围标记", "#FFFFFF", "#5C6BC0", "#3F51B5", [this] { app_.start_range_mark(); });
  for (const char* b : {".row2.ss", ".row2.rm"})
    tk_->call({b, "configure", "-font", yahei(10, true), "-activeforeground", "#000000"});
  tk_->call({"grid", ".row2.ss", "-row", 0, "-column", 0, "-sticky", "ew", "-padx", Arg{0, 2}});
  tk_->call({"grid", ".row2.rm", "-row", 0, "-column", 1, "-sticky", "ew", "-padx", Arg{2, 0}});
  // Equal weights in one uniform group keep both columns the same width, even while a held button
  // shows a hotkey of another length.
  for (int col : {0, 1}) tk_->call({"grid", "columnconfigure", ".row2", col, "-weight", 1, "-uniform", "buttons"});

  // The strings are passed by address and read at press time, so a changed hotkey needs no new
  // binding. A null idle text marks the switch, whose label depends on the state.
  bind_hotkey_label(".row1.toggle", &_toggle_hk, nullptr);
  bind_hotkey_label(".row2.ss", &_select_hk, "截图翻译");
  bind_hotkey_label(".row2.rm", &_range_mark_hk, "范围标记");
}

// While a button is held it shows its hotkey; the release puts the label back before the click action runs.
void ControlPanel::bind_hotkey_label(const std::string& path, const std::string* hotkey, const char* idle_text) {
  const std::string press = commands_.add([this, path, hotkey, idle_text] {
    if (!idle_text) switch_held_ = true;
    tk_->call({path, "configure", "-text", *hotkey});
  });
  // `idle_text` is kept as a bare pointer, so it must outlive the binding, as string literals do.
  // For the switch, switch_text_ is read at the release and so includes a change made during the
  // hold.
  const std::string release = commands_.add([this, path, idle_text] {
    if (!idle_text) switch_held_ = false;
    tk_->call({path, "configure", "-text", idle_text ? std::string(idle_text) : switch_text_});
  });
  // Bindings on the widget itself run before those of Tk's Button class, which invokes "-command"
  // on release. That order restores the label before the click action changes it.
  tk_->call({"bind", path, "<ButtonPress-1>", press});
  tk_->call({"bind", path, "<ButtonRelease-1>", release});
}

void ControlPanel::build_footer() {
  tk_->call({"frame", ".foot", "-background", kBG});
  tk_->call({"pack", ".foot", "-side", "bottom", "-fill", "x", "-padx", 6, "-pady", Arg{2, 4}});
  button(".foot.web", "🌐 软件官网", kTEXT, kBTN, kBTN, [this] { _open_url(kWebSite); });
  tk_->call({".foot.web", "configure", "-font", yahei(8), "-padx", 6});
  tk_->call({"pack", ".foot.web", "-side", "left"});
  button(".foot.gear", "⚙", kTEXT2, kBG, kBG, [this] { _open_settings(); });
  tk_->call({".foot.gear", "configure", "-font", yahei(9), "-width", 1});
  tk_->call({"pack", ".foot.gear", "-side", "right", "-padx", Arg{4, 0}});
}

// Reloads the three strings from the settings, then lets the host rebind its own keys. An
// exception from the host reaches the caller with the strings already updated.
void ControlPanel::refresh_hotkey_display() {
  _toggle_hk = utf8::ascii_upper(app_.config().get(cfg::HOTKEY_TOGGLE));
  _select_hk = utf8::ascii_upper(app_.config().get(cfg::HOTKEY_SELECT));
  _range_mark_hk = utf8::ascii_upper(app_.config().get(cfg::HOTKEY_RANGE_MARK));
  app_.rebind_float_hotkeys();
}

// The colours change at once, even during a hold. If the switch is turned on while pressed, it
// goes red immediately, but "⏸ 关闭" appears only on release.
void ControlPanel::update_status(bool enabled) {
  const auto status = status_look(enabled);
  tk_->call({".card.status", "configure", "-text", status.text, "-foreground", status.colour});
  const auto sw = switch_look(enabled);
  switch_text_ = sw.text;  // a held switch keeps its hotkey label; the release shows the new state
  tk_->call({".row1.toggle", "configure", "-background", sw.bg, "-activebackground", sw.active_bg});
  if (!switch_held_) tk_->call({".row1.toggle", "configure", "-text", sw.text});
}

// Touches the status line alone; the text stays until show_translate_idle or update_status
// replaces it.
void ControlPanel::show_recognizing() {
  tk_->call({".card.status", "configure", "-text", kRecognizing.text, "-foreground", kRecognizing.colour});
}

// Asks the host for the state instead of restoring the earlier text, so a switch made during
// recognition shows correctly.
void ControlPanel::show_translate_idle() {
  const auto status = status_look(app_.enabled());
  tk_->call({".card.status", "configure", "-text", status.text, "-foreground", status.colour});
}

// The argument is ignored and the line is built from the current setting, which is why
// refresh_pathway_line can pass an empty string. "mymemory" gives "MMY翻译", any other value
// "YouD翻译".
void ControlPanel::update_stats(const std::string& /*stats_text*/) {
  const std::string line = "翻译通路: " + pathway_label(app_.config().get(cfg::TRANSLATION_PATHWAY));
  tk_->call({".card.service", "configure", "-text", line});
}

void ControlPanel::_update_minimal_btn(bool is_minimal) {
  tk_->eval({".hdr.minimal", "configure", "-foreground", is_minimal ? "#ffffff" : "#c8ddf0"});
}

void ControlPanel::_enter_minimal_mode() { app_.enter_minimal_mode(); }

void ControlPanel::_open_settings() { _settings_win->_open_settings(); }

void ControlPanel::_open_url(const std::string& url) {
  if (!platform::open_with_default_app(url)) std::cout << "[主窗口] 无法打开网址: " << url << std::endl;
}

// Needs _tray_icon, which exists once the constructor has finished.
void ControlPanel::_on_close() { _tray_icon->_on_close_button(); }

void ControlPanel::_hide_tray_icon() {
  // The check covers a call that arrives before the constructor has created the tray object.
  if (_tray_icon) _tray_icon->_hide_tray_icon();
}

}  // namespace qv
