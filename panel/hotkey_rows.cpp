#include "panel/hotkey_rows.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "common/utf8.h"
#include "panel/hotkey_capture.h"

namespace qv {
namespace {

using tk::Arg;

constexpr const char* kBG = "#f0f4f8";
constexpr const char* kTEXT = "#333333";
constexpr const char* kTEXT3 = "#999999";
constexpr int kButtonChars = 8;

struct Colours {
  const char* fg;
  const char* bg;
};
constexpr Colours kNormal{"#4a90d9", "#f5f5f5"};
constexpr Colours kListening{"#ff9800", "#fff3e0"};
constexpr Colours kConflict{"#e53935", "#ffebee"};

// Runs the command it is given, then ends the event there, so a captured key (Tab, say) reaches no later
// binding. The body is fixed text; the command and the event fields arrive as list elements.
constexpr const char* kSwallowProc = "::qv_swallow_key";
constexpr const char* kSwallowBody = "{*}$args\nreturn -code break";
// Put first on every widget of the window while a row listens: the key reaches no entry or button before it.
constexpr const char* kCaptureTag = "QvHotkeyCapture";

}  // namespace

HotkeyRows::HotkeyRows(tk::Interp& tk, tk::CommandSet& commands, Config& config, std::string window,
                       const std::string& parent, std::function<void()> save,
                       std::function<void()> refresh_hotkey_display)
    : tk_(tk), commands_(commands), config_(config), window_(std::move(window)), save_(std::move(save)),
      refresh_hotkey_display_(std::move(refresh_hotkey_display)) {
  tk_.call({"proc", kSwallowProc, "args", kSwallowBody});
  capture_command_ = commands_.add(tk::Callback([this](const std::vector<std::string>& args) {
    if (args.size() == 2)
      _on_hotkey_capture(args[0], static_cast<unsigned>(std::strtoul(args[1].c_str(), nullptr, 10)));
    return std::string();
  }));
  tk_.call({"bind", kCaptureTag, "<KeyPress>", Arg{kSwallowProc, capture_command_, "%K", "%s"}});
  for (size_t i = 0; i < hotkey_defs().size(); ++i) _make_hotkey_row(parent, i);
}

void HotkeyRows::_make_hotkey_row(const std::string& parent, size_t index) {
  const HotkeyDef& def = hotkey_defs()[index];
  const std::string row = parent + ".hk" + std::to_string(index + 1);
  tk_.call({"frame", row, "-background", kBG});
  tk_.call({"pack", row, "-fill", "x", "-padx", 20, "-pady", 4});
  tk_.call({"frame", row + ".text", "-background", kBG});
  tk_.call({"pack", row + ".text", "-side", "left"});
  tk_.call({"label", row + ".text.name", "-text", def.display_name, "-font", Arg{"Microsoft YaHei", 9},
            "-foreground", kTEXT, "-background", kBG});
  tk_.call({"label", row + ".text.desc", "-text", def.description, "-font", Arg{"Microsoft YaHei", 7},
            "-foreground", kTEXT3, "-background", kBG});
  for (const char* part : {".text.name", ".text.desc"}) tk_.call({"pack", row + part, "-anchor", "w"});

  Row r{row + ".btn", row + ".conflict", config_.get(def.key)};
  tk_.call({"button", r.button, "-font", Arg{"Consolas", 10, "bold"}, "-relief", "flat", "-borderwidth", 0,
            "-highlightthickness", 0, "-cursor", "hand2", "-padx", 12, "-pady", 3, "-width", kButtonChars, "-command",
            commands_.add([this, index] { _enter_listening_mode(index); })});
  tk_.call({"pack", r.button, "-side", "right"});
  show_button(r, utf8::ascii_upper(r.value), kNormal.fg, kNormal.bg);
  // Created now, shown only after a capture that conflicts.
  tk_.call({"label", r.conflict, "-font", Arg{"Microsoft YaHei", 7}, "-foreground", "#e53935", "-background", kBG,
            "-anchor", "e"});
  rows_.push_back(std::move(r));
}

void HotkeyRows::show_button(const Row& row, const std::string& text, const char* fg, const char* bg) {
  // Eight characters wide, wider for a text that needs it: a long combination or the listening prompt.
  const Arg font{"Consolas", 10, "bold"};
  const int text_px = std::atoi(tk_.call({"font", "measure", font, text}).c_str());
  const int char_px = std::max(1, std::atoi(tk_.call({"font", "measure", font, "0"}).c_str()));
  const int chars = std::max(kButtonChars, (text_px + char_px - 1) / char_px);
  tk_.call({row.button, "configure", "-text", text, "-foreground", fg, "-background", bg, "-width", chars});
}

// Unpacking a label that is not packed does nothing, so hiding may be repeated freely.
void HotkeyRows::show_conflict(const Row& row, const std::optional<std::string>& text) {
  if (!text) {
    tk_.call({"pack", "forget", row.conflict});
    return;
  }
  tk_.call({row.conflict, "configure", "-text", *text});
  tk_.call({"pack", row.conflict, "-side", "right", "-padx", Arg{0, 4}});
}

// Every widget of the window, the window itself first.
std::vector<std::string> HotkeyRows::window_widgets() {
  std::vector<std::string> out{window_};
  // The list grows while it is walked, which yields all descendants level by level. An index is
  // used because push_back may move the elements.
  for (size_t i = 0; i < out.size(); ++i) {
    // Splitting at blanks relies on widget paths that contain none.
    std::istringstream children(tk_.call({"winfo", "children", out[i]}));
    for (std::string child; children >> child;) out.push_back(child);
  }
  return out;
}

void HotkeyRows::set_capture_tag(bool on) {
  for (const auto& widget : window_widgets()) {
    const auto tags = tk_.eval({"bindtags", widget});
    // A widget whose tags cannot be read is skipped; the others still get theirs.
    if (!tags.ok) continue;
    std::vector<std::string> list;
    std::istringstream words(tags.value);  // tag names here never hold blanks
    // Dropping the tag before adding it again keeps it from appearing twice. With `on`, the tags
    // "w Button top all" become "QvHotkeyCapture w Button top all".
    for (std::string tag; words >> tag;)
      if (tag != kCaptureTag) list.push_back(tag);
    if (on) list.insert(list.begin(), kCaptureTag);
    tk_.eval({"bindtags", widget, Arg::list(list)});
  }
}

void HotkeyRows::_enter_listening_mode(size_t row) {
  // Ends an earlier row's listening first, so that row shows its stored string again.
  _cancel_active_capture();
  _active_hotkey_info = row;
  show_button(rows_[row], "按下快捷键...", kListening.fg, kListening.bg);
  tk_.call({rows_[row].conflict, "configure", "-text", ""});
  set_capture_tag(true);
  // Key presses go to the widget with the focus, so the focus is brought into the tagged window.
  tk_.call({"focus", window_});
}

void HotkeyRows::_cancel_active_capture() {
  if (!_active_hotkey_info) return;
  const Row& row = rows_[*_active_hotkey_info];
  show_button(row, utf8::ascii_upper(row.value), kNormal.fg, kNormal.bg);
  show_conflict(row, std::nullopt);  // a refusal belonged to the capture that ends
  stop_listening();
}

void HotkeyRows::stop_listening() {
  // While the tags remain, entries and buttons in the window receive no key presses.
  set_capture_tag(false);
  _active_hotkey_info.reset();
}

bool HotkeyRows::listening() const { return _active_hotkey_info.has_value(); }

// Listening ends first; otherwise a row drawn as idle would still take the next key press.
void HotkeyRows::show_stored() {
  _cancel_active_capture();
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].value = config_.get(hotkey_defs()[i].key);
    show_button(rows_[i], utf8::ascii_upper(rows_[i].value), kNormal.fg, kNormal.bg);
    show_conflict(rows_[i], std::nullopt);
  }
}

void HotkeyRows::_on_hotkey_capture(const std::string& keysym, unsigned state) {
  if (!_active_hotkey_info) return;
  const HotkeyDef& def = hotkey_defs()[*_active_hotkey_info];
  Row& row = rows_[*_active_hotkey_info];
  const auto captured = capture_hotkey(keysym, state, is_global_hotkey(def.key.name));
  if (captured.action == CapturedKey::Action::ignore) return;
  if (captured.action == CapturedKey::Action::cancel) {
    _cancel_active_capture();
    return;
  }
  if (captured.action == CapturedKey::Action::refuse) {
    // Nothing is stored and the row keeps listening for a key with Ctrl or Alt.
    show_conflict(row, "单键「" + utf8::ascii_upper(captured.hotkey) + "」会干扰打字!");
    return;
  }
  const auto conflict = check_hotkey_conflict(config_, def.key.name, captured.hotkey);
  show_conflict(row, conflict ? std::optional<std::string>("与「" + *conflict + "」冲突!") : std::nullopt);
  const Colours look = conflict ? kConflict : kNormal;
  show_button(row, utf8::ascii_upper(captured.hotkey), look.fg, look.bg);
  row.value = captured.hotkey;
  config_.set(def.key, captured.hotkey);
  stop_listening();
  save_();  // a failed save may bring every row back to what is stored
  // The float's keys may fail to bind anew; the capture has ended and its string stays either way.
  try {
    refresh_hotkey_display_();
  } catch (const std::exception& e) {
    std::cout << "[热键] 刷新热键显示失败: " << e.what() << std::endl;
  }
}

}  // namespace qv
