/*
 * Decides what a key press means for a listening row, without touching widgets or settings.
 * capture_hotkey first sorts out Escape and keys that count for nothing alone, then has key_part
 * translate the key name or reject it, and finally puts the held modifiers in front. The table of
 * hotkey_defs gives the rows their order and is also what the conflict check walks through.
 */
#include "panel/hotkey_capture.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"

namespace qv {
namespace {

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Keys that only change others: the modifiers, X11's extra shift levels and the locks.
bool is_modifier_key(std::string_view keysym) {
  static constexpr std::array<std::string_view, 19> names = {
      "Shift_L",          "Shift_R",          "Control_L",        "Control_R", "Alt_L",     "Alt_R",
      "Meta_L",           "Meta_R",           "Super_L",          "Super_R",   "Hyper_L",   "Hyper_R",
      "ISO_Level3_Shift", "ISO_Level5_Shift", "Mode_switch",      "Caps_Lock", "Shift_Lock", "Num_Lock",
      "Scroll_Lock"};
  return std::find(names.begin(), names.end(), keysym) != names.end();
}

// Other bits of the state, such as 2 for Caps Lock, are not tested, so a lock left on does not
// change the string.
constexpr unsigned kShift = 1, kControl = 4, kMod1 = 8;

// The accepted key names as stored, from the lower-cased key name; none for a key that cannot be a hotkey.
std::optional<std::string> key_part(const std::string& name) {
  if (name == "return") return "enter";
  if (name == "space" || name == "tab" || name == "backspace") return name;
  if (name.size() == 1 && (is_lower_letter(name[0]) || is_ascii_digit(name[0]))) return name;
  // A lone "f" has already returned as a letter. Here the rest must be digits, so "f12" passes and
  // "find" does not.
  if (name.size() > 1 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), is_ascii_digit)) return name;
  return std::nullopt;
}

}  // namespace

// Built on the first call and kept for the rest of the run. Rows are addressed by their index in
// this table.
const std::vector<HotkeyDef>& hotkey_defs() {
  static const std::vector<HotkeyDef> defs = {
      {"范围识别", cfg::HOTKEY_TOGGLE, "开启/关闭范围识别"},
      {"截图翻译", cfg::HOTKEY_SELECT, "启动截图翻译"},
      {"范围标记", cfg::HOTKEY_RANGE_MARK, "框选区域OCR翻译标记"},
      {"标注开关", cfg::HOTKEY_SS_ANNOTATION, "截图标注开关"},
      {"翻译动作", cfg::HOTKEY_SS_TRANSLATE, "截图翻译动作"},
      {"切换动作", cfg::HOTKEY_SS_TOGGLE, "截图切换动作"},
      {"识别动作", cfg::HOTKEY_SS_RECOGNIZE, "截图识别动作"},
      {"一键矩形", cfg::HOTKEY_SS_AUTO_RECT, "一键矩形标注"},
      {"一键椭圆", cfg::HOTKEY_SS_AUTO_ELLIPSE, "一键椭圆标注"},
      {"序号标记", cfg::HOTKEY_SS_AUTO_NUM, "序号标记标注"},
      {"一键调色", cfg::HOTKEY_SS_RECOLOR, "一键调色标注"},
      {"矩形", cfg::HOTKEY_SS_RECT, "矩形标注"},
      {"椭圆", cfg::HOTKEY_SS_ELLIPSE, "椭圆标注"},
      {"线条", cfg::HOTKEY_SS_LINE, "线条标注"},
      {"箭头", cfg::HOTKEY_SS_ARROW, "箭头标注"},
      {"铅笔", cfg::HOTKEY_SS_PENCIL, "铅笔标注"},
      {"马克笔", cfg::HOTKEY_SS_MARKER, "马克笔标注"},
      {"文字", cfg::HOTKEY_SS_TEXT, "文字标注"},
      {"选择", cfg::HOTKEY_SS_SELECT, "选择工具"},
  };
  return defs;
}

CapturedKey capture_hotkey(std::string_view keysym, unsigned state, bool global) {
  using Action = CapturedKey::Action;
  if (keysym == "Escape") return {Action::cancel, {}};
  // Tk names a key without a keysym name "??".
  if (keysym.empty() || keysym == "??" || is_modifier_key(keysym)) return {Action::ignore, {}};
  // With Shift held a letter arrives as "A"; lower-casing drops that, and the state bits below
  // record the Shift instead.
  const auto key = key_part(utf8::ascii_lower(keysym));
  if (!key) return {Action::cancel, {}};
  std::string hotkey;
  // Keysym "A" with state 5 (1 + 4) gives "shift+ctrl+a". The fixed order makes equal combinations
  // equal strings, which check_hotkey_conflict relies on.
  if (state & kShift) hotkey += "shift+";
  if (state & kControl) hotkey += "ctrl+";
  if (state & kMod1) hotkey += "alt+";
  const bool function_key = key->size() > 1 && (*key)[0] == 'f' && is_ascii_digit((*key)[1]);
  // Shift alone does not lift the refusal: in a global row "shift+a" is refused, while "f5" and
  // "ctrl+a" are stored.
  const bool typing_key = !function_key && !(state & (kControl | kMod1));
  return {global && typing_key ? Action::refuse : Action::store, hotkey + *key};
}

bool is_global_hotkey(std::string_view config_key) {
  return config_key == cfg::HOTKEY_TOGGLE.name || config_key == cfg::HOTKEY_SELECT.name ||
         config_key == cfg::HOTKEY_RANGE_MARK.name;
}

// Compares whole strings and skips the changed row, so entering a row's present hotkey again is no
// conflict.
std::optional<std::string> check_hotkey_conflict(const Config& config, std::string_view changed_key,
                                                 const std::string& value) {
  for (const auto& def : hotkey_defs())
    if (changed_key != def.key.name && config.get(def.key) == value) return def.display_name;
  return std::nullopt;
}

}  // namespace qv
