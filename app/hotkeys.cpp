/*
 * Turns a key press into an action by building a string such as "alt+1" from the event's modifier
 * flags and the key's name, then comparing it with the configured hotkeys, which are read from the
 * config on every press. A press of Alt or Ctrl itself only updates the held flags.
 */
#include "app/hotkeys.h"

#include "common/utf8.h"

namespace qv {

std::string HotkeyMatcher::_hook_key_to_str(const HookKey& key) {
  if (!key.character.empty()) return utf8::ascii_lower(key.character);
  return key.special;
}

HotkeyAction HotkeyMatcher::on_press(const HookKey& key) {
  if (key.is_alt) {
    _alt_held = true;
    return HotkeyAction::none;
  }
  if (key.is_ctrl) {
    _ctrl_held = true;
    return HotkeyAction::none;
  }
  // The event's own modifier state wins, so a release the hook never saw cannot leave Alt or Ctrl held.
  _alt_held = key.alt_down;
  _ctrl_held = key.ctrl_down;

  const std::string name = _hook_key_to_str(key);
  if (name.empty()) return HotkeyAction::none;
  std::string combo = name;
  // Alt wins over Ctrl: with both down, key 1 gives "alt+1".
  if (_alt_held) combo = "alt+" + name;
  else if (_ctrl_held) combo = "ctrl+" + name;
  if (combo == "esc") return HotkeyAction::esc;
  // Reached only with a modifier down; esc then gives no action, even if a configured string reads
  // "alt+esc".
  if (name == "esc") return HotkeyAction::none;

  if (combo == config_.get(cfg::HOTKEY_TOGGLE)) return HotkeyAction::toggle;
  if (combo == config_.get(cfg::HOTKEY_SELECT)) return HotkeyAction::select;
  if (combo == config_.get(cfg::HOTKEY_RANGE_MARK)) return HotkeyAction::range_mark;
  return HotkeyAction::none;
}

void HotkeyMatcher::on_release(const HookKey& key) {
  if (key.is_alt) _alt_held = false;
  if (key.is_ctrl) _ctrl_held = false;
}

}  // namespace qv
