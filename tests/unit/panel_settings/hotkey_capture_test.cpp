// Turning one key press into a hotkey string, and finding the row that already holds one.
#include "panel/hotkey_capture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Action = CapturedKey::Action;

// One key press and its expected outcome. `keysym` is the X11 key name and `state` the X11
// modifier mask: 1 Shift, 4 Control, 8 Alt. `hotkey` is empty for cancel and ignore, but a refused
// key still carries the string it would have formed.
struct Case {
  const char* keysym;
  unsigned state;
  Action action;
  const char* hotkey;
};

// Runs each press through capture_hotkey(). `global` selects the stricter rule for hotkeys that
// work system-wide, and failures print the key and its state, since the loop shares one source
// position.
void expect_captures(const std::vector<Case>& cases, bool global) {
  for (const auto& c : cases) {
    const auto got = capture_hotkey(c.keysym, c.state, global);
    EXPECT_EQ(got.action, c.action) << c.keysym << " state " << c.state;
    EXPECT_EQ(got.hotkey, c.hotkey) << c.keysym << " state " << c.state;
  }
}

// Modifiers are written in the fixed order shift, ctrl, alt, whatever the mask: 1 | 4 | 8 with
// space gives "shift+ctrl+alt+space". Letters are lowered, and Return is stored as "enter". A real
// key that can't be part of a hotkey cancels the capture, while a modifier pressed alone is
// ignored, because it usually comes just before the key it belongs to. Unnamed keys are ignored as
// well.
TEST(HotkeyCapture, FormsStringsFromKeyNameAndModifierState) {
  expect_captures({
      {"F1", 0, Action::store, "f1"},
      {"F24", 8, Action::store, "alt+f24"},       // beyond F12 is still captured
      {"q", 8, Action::store, "alt+q"},
      {"Q", 1 | 8, Action::store, "shift+alt+q"},  // a shifted letter is named upper-case
      {"a", 128, Action::store, "a"},              // AltGr (Mod5) is no Alt
      {"a", 8 | 128, Action::store, "alt+a"},
      {"7", 4, Action::store, "ctrl+7"},
      {"0", 8, Action::store, "alt+0"},
      {"9", 8, Action::store, "alt+9"},
      {"z", 8, Action::store, "alt+z"},
      {"Return", 4, Action::store, "ctrl+enter"},
      {"space", 1 | 4 | 8, Action::store, "shift+ctrl+alt+space"},
      {"Tab", 0, Action::store, "tab"},
      {"BackSpace", 8, Action::store, "alt+backspace"},
      {"f", 0, Action::store, "f"},
      {"a", 2 | 16 | 64, Action::store, "a"},      // Caps Lock, Num Lock and Super are no modifiers here
      {"Escape", 8, Action::cancel, ""},
      {"Up", 8, Action::cancel, ""},
      {"minus", 0, Action::cancel, ""},
      {"exclam", 1, Action::cancel, ""},           // Shift+1 named by its symbol
      {"Fx", 0, Action::cancel, ""},
      {"KP_1", 0, Action::cancel, ""},
      {"Shift_L", 1, Action::ignore, ""},
      {"Control_R", 4, Action::ignore, ""},
      {"Alt_L", 8, Action::ignore, ""},
      {"Meta_R", 8, Action::ignore, ""},
      {"Super_L", 64, Action::ignore, ""},
      {"Super_R", 0, Action::ignore, ""},
      {"Hyper_L", 0, Action::ignore, ""},
      {"ISO_Level3_Shift", 0, Action::ignore, ""},  // AltGr
      {"Mode_switch", 0, Action::ignore, ""},
      {"Caps_Lock", 0, Action::ignore, ""},
      {"Num_Lock", 16, Action::ignore, ""},
      {"??", 0, Action::ignore, ""},
      {"", 0, Action::ignore, ""},
  }, false);
}

// A global hotkey needs Ctrl or Alt unless it is a function key. Shift alone isn't enough, since
// Shift+q is ordinary typing: it forms "shift+q" and is refused.
TEST(HotkeyCapture, GlobalRowsRefuseKeysThatFireWhileTyping) {
  expect_captures({
      {"5", 0, Action::refuse, "5"},
      {"q", 0, Action::refuse, "q"},
      {"Q", 1, Action::refuse, "shift+q"},
      {"space", 0, Action::refuse, "space"},
      {"Return", 0, Action::refuse, "enter"},
      {"a", 128, Action::refuse, "a"},  // AltGr+a types a character
      {"5", 4, Action::store, "ctrl+5"},
      {"5", 8, Action::store, "alt+5"},
      {"F8", 0, Action::store, "f8"},   // a function key types nothing
      {"F12", 1, Action::store, "shift+f12"},
      {"Escape", 0, Action::cancel, ""},
      {"Super_L", 0, Action::ignore, ""},
  }, true);
  EXPECT_EQ(capture_hotkey("5", 0, false).action, Action::store) << "a float's tool key may be a single key";
  int global = 0;
  // Each true adds 1. Counting over the whole table catches a further row turning global, which
  // the checks by name below would miss.
  for (const auto& def : hotkey_defs()) global += is_global_hotkey(def.key.name);
  EXPECT_TRUE(is_global_hotkey("HOTKEY_TOGGLE") && is_global_hotkey("HOTKEY_SELECT") &&
              is_global_hotkey("HOTKEY_RANGE_MARK"));
  EXPECT_FALSE(is_global_hotkey("HOTKEY_SS_RECT"));
  EXPECT_EQ(global, 3);
}

TEST(HotkeyCapture, ConflictNamesTheFirstOtherRowHoldingTheString) {
  // No settings file exists at this path, so the rows hold their default strings and the
  // expectations rest on those defaults.
  Config config("/nonexistent/settings.json");
  EXPECT_EQ(check_hotkey_conflict(config, "HOTKEY_SS_RECT", "alt+q"), "一键矩形");
  EXPECT_EQ(check_hotkey_conflict(config, "HOTKEY_SS_RECT", "alt+r"), std::nullopt) << "its own string";
  EXPECT_EQ(check_hotkey_conflict(config, "HOTKEY_SS_RECT", "ALT+Q"), std::nullopt) << "compared exactly";
  config.set(cfg::HOTKEY_SS_SELECT, "alt+1");
  // Two rows now hold "alt+1" and the earlier one is named. Asked on behalf of HOTKEY_TOGGLE the
  // answer moves on to the other row, because a row never conflicts with itself.
  EXPECT_EQ(check_hotkey_conflict(config, "HOTKEY_SS_TEXT", "alt+1"), "范围识别") << "first in row order";
  EXPECT_EQ(check_hotkey_conflict(config, "HOTKEY_TOGGLE", "alt+1"), "选择");
}

}  // namespace
}  // namespace qv
