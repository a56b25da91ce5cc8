#pragma once
// Global pointer and keyboard hook: sees every move and key of the whole desktop and consumes none of them.
#include <functional>
#include <memory>
#include <string>

namespace qv::platform {

// One key press or release as the hook saw it.
struct KeyEvent {
  // Bits of `modifiers`.
  static constexpr unsigned SHIFT = 1, LOCK = 2, CTRL = 4, ALT = 8, NUM_LOCK = 16, SUPER = 64, ALT_GR = 128;

  bool press = false;      // false for a release
  std::string character;   // UTF-8 text the key types with the Shift/Lock/AltGr state (Ctrl ignored); empty for others
  std::string special;     // "f1".."f12", "space", "enter", "tab", "backspace", "esc", or empty
  bool is_alt = false;     // the key itself is an Alt key (left or right)
  bool is_ctrl = false;    // the key itself is a Ctrl key (left or right)
  unsigned modifiers = 0;  // modifier state just before this event, taken from the event itself
};

struct InputCallbacks {
  std::function<void(int x, int y)> on_move;     // every pointer move, in screen coordinates
  std::function<void(const KeyEvent&)> on_key;   // every key press and release, auto-repeats included
  std::function<void(int x, int y)> on_wheel;    // every wheel notch, either way and sideways (buttons 4 to 7)
};

class InputHooks {
 public:
  virtual ~InputHooks() = default;
  // Starts listening on a thread of its own; true when already running. False, with one console line, when
  // the facility is missing.
  virtual bool start() = 0;
  // Stops listening and joins the thread. Idempotent, callable from any thread (a callback included) and
  // before start.
  virtual void stop() = 0;
};

// The callbacks run on the hook's thread. An empty callback means its kind of event is not listened for.
std::unique_ptr<InputHooks> make_input_hooks(InputCallbacks callbacks);

}  // namespace qv::platform
