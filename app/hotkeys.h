#pragma once
// Matching of global key presses against the three configured hotkey strings.
#include <string>

#include "settings/config.h"

namespace qv {

// What the keyboard hook reports of one key event.
struct HookKey {
  std::string character;  // text the key types, empty for non-printing keys
  std::string special;    // "f1".."f12", "space", "enter", "tab", "backspace", "esc", or empty
  bool is_alt = false;    // the key itself is an Alt key (left, right or generic)
  bool is_ctrl = false;   // the key itself is a Ctrl key
  bool alt_down = false;  // modifier state carried by the event
  bool ctrl_down = false;
};

enum class HotkeyAction { none, esc, toggle, select, range_mark };

class HotkeyMatcher {
 public:
  explicit HotkeyMatcher(const Config& config) : config_(config) {}

  HotkeyAction on_press(const HookKey& key);
  void on_release(const HookKey& key);

  // The key's name for matching: its character lower-cased, else the special name, else "".
  static std::string _hook_key_to_str(const HookKey& key);

  bool alt_held() const { return _alt_held; }
  bool ctrl_held() const { return _ctrl_held; }

 private:
  const Config& config_;
  bool _alt_held = false;
  bool _ctrl_held = false;
};

}  // namespace qv
