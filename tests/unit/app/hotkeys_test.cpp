#include "app/hotkeys.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The last two fields are the modifier state at the time of the event. The two before them say
// that the key itself is Alt or Ctrl, so they stay false for ordinary keys.
HookKey ch(const char* c, bool alt = false, bool ctrl = false) { return {c, "", false, false, alt, ctrl}; }
HookKey special(const char* s, bool alt = false, bool ctrl = false) { return {"", s, false, false, alt, ctrl}; }
// The event state is still false in these two, so a press counts as held because of the key's own
// flag.
const HookKey kAlt{"", "", true, false, false, false};
const HookKey kCtrl{"", "", false, true, false, false};

// Letters are folded to lower case so that Shift or Caps Lock does not change the name; "!" has no
// case and stays.
TEST(HookKeyName, CharacterThenSpecialThenNothing) {
  EXPECT_EQ(HotkeyMatcher::_hook_key_to_str(ch("A")), "a");
  EXPECT_EQ(HotkeyMatcher::_hook_key_to_str(ch("!")), "!");
  EXPECT_EQ(HotkeyMatcher::_hook_key_to_str(special("f12")), "f12");
  EXPECT_EQ(HotkeyMatcher::_hook_key_to_str(special("")), "");
}

TEST(HotkeyMatcher, TableOfPresses) {
  struct Case {
    const char* name;
    const char* toggle;
    const char* select;
    const char* range;
    HookKey key;
    HotkeyAction want;
  };
  const Case cases[] = {
      {"alt+1 toggles", "alt+1", "alt+2", "alt+3", ch("1", true), HotkeyAction::toggle},
      {"alt+2 selects", "alt+1", "alt+2", "alt+3", ch("2", true), HotkeyAction::select},
      {"alt+3 range mark", "alt+1", "alt+2", "alt+3", ch("3", true), HotkeyAction::range_mark},
      {"bare 1 is not alt+1", "alt+1", "alt+2", "alt+3", ch("1"), HotkeyAction::none},
      {"shift+alt+1 reports !", "alt+1", "alt+2", "alt+3", ch("!", true), HotkeyAction::none},
      {"ctrl+alt+1 starts with alt", "alt+1", "alt+2", "alt+3", ch("1", true, true), HotkeyAction::toggle},
      {"ctrl combination", "ctrl+q", "alt+2", "alt+3", ch("q", false, true), HotkeyAction::toggle},
      {"upper-case letter folds", "alt+g", "alt+2", "alt+3", ch("G", true), HotkeyAction::toggle},
      {"bare f8", "f8", "alt+2", "alt+3", special("f8"), HotkeyAction::toggle},
      {"alt+f8 is not bare f8", "f8", "alt+2", "alt+3", special("f8", true), HotkeyAction::none},
      {"setting with shift never matches", "shift+alt+1", "alt+2", "alt+3", ch("1", true), HotkeyAction::none},
      {"same string: select wins over range", "alt+1", "alt+9", "alt+9", ch("9", true), HotkeyAction::select},
      {"esc alone", "alt+1", "alt+2", "alt+3", special("esc"), HotkeyAction::esc},
      {"alt+esc does nothing", "alt+1", "alt+2", "alt+3", special("esc", true), HotkeyAction::none},
      {"ctrl+esc does nothing", "alt+1", "alt+2", "alt+3", special("esc", false, true), HotkeyAction::none},
      {"esc setting never matches", "esc", "alt+2", "alt+3", special("esc"), HotkeyAction::esc},
      {"nameless key", "alt+1", "alt+2", "alt+3", special("", true), HotkeyAction::none},
      {"space", "ctrl+space", "alt+2", "alt+3", special("space", false, true), HotkeyAction::toggle},
      {"punctuation the settings accept", "alt+&", "alt+2", "alt+3", ch("&", true), HotkeyAction::toggle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config config("/nonexistent/x.json");
    config.set(cfg::HOTKEY_TOGGLE, c.toggle);
    config.set(cfg::HOTKEY_SELECT, c.select);
    config.set(cfg::HOTKEY_RANGE_MARK, c.range);
    HotkeyMatcher m(config);
    EXPECT_EQ(m.on_press(c.key), c.want);
  }
}

TEST(HotkeyMatcher, ModifierTrackingFollowsTheEventState) {
  // Nothing is set here, so the presses of Alt+1 below rely on the default toggle setting.
  Config config("/nonexistent/x.json");
  HotkeyMatcher m(config);
  EXPECT_EQ(m.on_press(kAlt), HotkeyAction::none);
  EXPECT_TRUE(m.alt_held());
  // Auto-repeat of Alt+1: each repeat acts again.
  EXPECT_EQ(m.on_press(ch("1", true)), HotkeyAction::toggle);
  EXPECT_EQ(m.on_press(ch("1", true)), HotkeyAction::toggle);
  m.on_release(kAlt);
  EXPECT_FALSE(m.alt_held());
  // A lost Alt release: the next key's state says Alt is up, so no stale combination forms.
  m.on_press(kAlt);
  // No release came for the second Alt press. The tracked state alone would give "alt+1" and
  // toggle; the event's own state gives "1", which matches nothing, and also resets alt_held.
  EXPECT_EQ(m.on_press(ch("1")), HotkeyAction::none);
  EXPECT_FALSE(m.alt_held());
  m.on_press(kCtrl);
  EXPECT_TRUE(m.ctrl_held());
  m.on_release(kCtrl);
  EXPECT_FALSE(m.ctrl_held());
  // A setting changed while running is read at the press.
  config.set(cfg::HOTKEY_TOGGLE, "alt+7");
  EXPECT_EQ(m.on_press(ch("7", true)), HotkeyAction::toggle);
}

}  // namespace
}  // namespace qv
