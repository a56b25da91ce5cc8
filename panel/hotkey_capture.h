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
  enum class Action { cancel, ignore, store };
  Action action;
  std::string hotkey;  // set for store
};

// One key press while a row listens: the toolkit's key name and its modifier state (Shift 1, Control 4, Alt 8
// or 128). Escape and unsupported keys cancel, lone modifier keys are ignored, anything else is stored as the
// held modifiers in the order shift, ctrl, alt and the key name, joined by "+".
CapturedKey capture_hotkey(std::string_view keysym, unsigned state);

// The display name of the first row other than `changed_key` whose current value equals `value`.
std::optional<std::string> check_hotkey_conflict(const Config& config, std::string_view changed_key,
                                                 const std::string& value);

}  // namespace qv
