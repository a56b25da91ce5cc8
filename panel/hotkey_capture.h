#pragma once
// Hotkey capture without windows: the 19 hotkey rows, turning one key press into a hotkey string, and the
// check for another row that already holds a string.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"

namespace qv {

struct HotkeyDef {
  const char* display_name;
  Key<std::string> key;
  const char* description;
};

// The rows in display order.
const std::vector<HotkeyDef>& hotkey_defs();

struct CapturedKey {
  enum class Action { cancel, ignore, refuse, store };
  Action action;
  std::string hotkey;  // set for store and refuse
};

// One key press while a row listens: the toolkit's key name and its X modifier state (Shift 1, Control 4, Alt is
// Mod1 8 only: Mod5 is AltGr). Escape and unsupported keys cancel; modifier and lock keys pressed alone are
// ignored; anything else is the held modifiers in the order shift, ctrl, alt and the key name, joined by "+".
// A `global` row (one the keyboard hook watches everywhere) refuses a typing key without Ctrl or Alt, which would
// fire on every keystroke.
CapturedKey capture_hotkey(std::string_view keysym, unsigned state, bool global);

// Rows 1 to 3, the hotkeys the keyboard hook matches in every application.
bool is_global_hotkey(std::string_view config_key);

// The display name of the first row other than `changed_key` whose current value equals `value`.
std::optional<std::string> check_hotkey_conflict(const Config& config, std::string_view changed_key,
                                                 const std::string& value);

}  // namespace qv
