// The global input hook against a real X server: input is faked through XTEST on the test's own connection.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/input_hooks.h"

namespace qv::platform {
namespace {

using namespace std::chrono_literals;

// What the hook reported, for the test thread to wait on.
class Recorder {
 public:
  InputCallbacks callbacks(bool moves, bool keys, bool wheel = false) {
    InputCallbacks c;
    if (moves) c.on_move = [this](int x, int y) { _add(_moves, std::pair{x, y}); };
    if (keys) c.on_key = [this](const KeyEvent& k) { _add(_keys, k); };
    if (wheel) c.on_wheel = [this](int x, int y) { _add(_wheels, std::pair{x, y}); };
    return c;
  }
  bool wait_wheels(size_t count) { return _wait([&] { return _wheels.size() >= count; }); }
  std::vector<std::pair<int, int>> wheels() {
    std::lock_guard lock(_mutex);
    return _wheels;
  }
  bool wait_keys(size_t count) { return _wait([&] { return _keys.size() >= count; }); }
  bool wait_move(std::pair<int, int> point) {
    return _wait([&] { return !_moves.empty() && _moves.back() == point; });
  }
  std::vector<KeyEvent> keys() {
    std::lock_guard lock(_mutex);
    return _keys;
  }
  std::vector<std::pair<int, int>> moves() {
    std::lock_guard lock(_mutex);
    return _moves;
  }

 private:
  template <class T>
  void _add(std::vector<T>& list, T value) {
    // Callbacks may arrive on another thread than the waiting test, so the lists are touched only
    // under this mutex.
    std::lock_guard lock(_mutex);
    list.push_back(std::move(value));
    _changed.notify_all();
  }
  template <class Pred>
  bool _wait(Pred done) {
    std::unique_lock lock(_mutex);
    // The condition is tested under the lock before the first sleep and again after each wakeup,
    // so events recorded before the call count too. False means that it still did not hold after 3
    // seconds.
    return _changed.wait_for(lock, 3s, done);
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::pair<int, int>> _moves, _wheels;
  std::vector<KeyEvent> _keys;
};

class InputHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _display = XOpenDisplay(nullptr);
    ASSERT_NE(_display, nullptr) << "needs an X server";
  }
  void TearDown() override { XCloseDisplay(_display); }

  // XSync returns once the server has processed the fake event, which keeps a chain of presses and
  // releases in the order of the calls.
  void key(KeySym sym, bool press) {
    XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, sym), press, CurrentTime);
    XSync(_display, False);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(_display, -1, x, y, CurrentTime);
    XSync(_display, False);
  }

  Display* _display = nullptr;
};

TEST_F(InputHooksTest, ReportsPointerMovesInScreenCoordinates) {
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(true, false));
  move(1, 1);  // away from every point below, so each of them is a move
  ASSERT_TRUE(hooks->start());
  // The server keeps the pointer on the screen, so the last point can be reached only on a screen
  // of at least 1280 by 800.
  const std::vector<std::pair<int, int>> points = {{100, 200}, {640, 400}, {0, 0}, {1279, 799}};
  for (auto [x, y] : points) move(x, y);
  ASSERT_TRUE(recorder.wait_move(points.back()));
  // Full equality also rules out merged, repeated or reordered moves, and shows that nothing was
  // reported before the start.
  EXPECT_EQ(recorder.moves(), points);
}

// Wheel notches either way and sideways (buttons 4 to 7) with the pointer where it is; other buttons are no wheel.
TEST_F(InputHooksTest, ReportsWheelNotchesWhereThePointerIs) {
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(true, false, true));
  move(1, 1);
  ASSERT_TRUE(hooks->start());
  move(300, 200);
  for (unsigned button : {1u, 4u, 5u, 3u, 6u, 7u}) {
    XTestFakeButtonEvent(_display, button, True, CurrentTime);
    XTestFakeButtonEvent(_display, button, False, CurrentTime);
  }
  XSync(_display, False);
  move(310, 220);
  ASSERT_TRUE(recorder.wait_move({310, 220}));
  ASSERT_TRUE(recorder.wait_wheels(4));
  EXPECT_EQ(recorder.wheels(), (std::vector<std::pair<int, int>>(4, {300, 200})));
}

// One key stroke with the keys held around it. The expected character, special name and modifiers
// belong to the stroke itself, not to the held keys. Both names are empty for a key that the hook
// reports without naming, as in the arrow row.
struct KeyCase {
  const char* name;
  std::vector<KeySym> held;  // pressed first, released last
  KeySym key;
  const char* character;
  const char* special;
  unsigned modifiers;
};

TEST_F(InputHooksTest, NamesKeysWithTheirModifierState) {
  const KeyCase cases[] = {
      {"digit", {}, XK_1, "1", "", 0},
      {"Alt+1", {XK_Alt_L}, XK_1, "1", "", KeyEvent::ALT},
      {"Shift+1", {XK_Shift_L}, XK_1, "!", "", KeyEvent::SHIFT},
      {"Shift+Alt+1", {XK_Shift_L, XK_Alt_L}, XK_1, "!", "", KeyEvent::SHIFT | KeyEvent::ALT},
      {"Ctrl+a", {XK_Control_L}, XK_a, "a", "", KeyEvent::CTRL},
      {"Shift+a", {XK_Shift_L}, XK_a, "A", "", KeyEvent::SHIFT},
      {"right Ctrl+Alt+1", {XK_Control_R, XK_Alt_L}, XK_1, "1", "", KeyEvent::CTRL | KeyEvent::ALT},
      {"F5", {}, XK_F5, "", "f5", 0},
      {"Alt+F12", {XK_Alt_L}, XK_F12, "", "f12", KeyEvent::ALT},
      {"Esc", {}, XK_Escape, "", "esc", 0},
      {"space", {}, XK_space, "", "space", 0},
      {"Enter", {}, XK_Return, "", "enter", 0},
      {"Shift+Tab", {XK_Shift_L}, XK_Tab, "", "tab", KeyEvent::SHIFT},
      {"Backspace", {}, XK_BackSpace, "", "backspace", 0},
      {"arrow", {}, XK_Left, "", "", 0},
  };
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(false, true));
  ASSERT_TRUE(hooks->start());
  // The recorder keeps the events of all cases in one list; this is the index where the current
  // case begins.
  size_t seen = 0;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeySym sym : c.held) key(sym, true);
    key(c.key, true);
    key(c.key, false);
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) key(*it, false);
    // Each key gives a press and a release. Shift+Alt+1 gives 2 * (2 + 1) = 6 events: Shift down,
    // Alt down, 1 down, 1 up, Alt up, Shift up.
    const size_t count = 2 * (c.held.size() + 1);
    ASSERT_TRUE(recorder.wait_keys(seen + count));
    const std::vector<KeyEvent> all = recorder.keys();
    const std::vector<KeyEvent> got(all.begin() + seen, all.begin() + seen + count);
    seen += count;

    for (size_t i = 0; i < c.held.size(); ++i) {
      const bool alt = c.held[i] == XK_Alt_L, ctrl = c.held[i] == XK_Control_L || c.held[i] == XK_Control_R;
      // Held keys are released in reverse, so the press at i pairs with the release at count - 1 -
      // i: with six events, 0 with 5 and 1 with 4.
      for (const KeyEvent* e : {&got[i], &got[count - 1 - i]}) {
        EXPECT_EQ(e->is_alt, alt);
        EXPECT_EQ(e->is_ctrl, ctrl);
        EXPECT_EQ(e->character, "");
      }
      EXPECT_TRUE(got[i].press);
      EXPECT_FALSE(got[count - 1 - i].press);
    }
    // The stroke sits right after the held presses, at indexes 2 and 3 when two keys are held.
    const KeyEvent& press = got[c.held.size()];
    const KeyEvent& release = got[c.held.size() + 1];
    EXPECT_TRUE(press.press);
    EXPECT_FALSE(release.press);
    // The release must carry the same character and modifiers as the press, because the held keys
    // go up only after it.
    for (const KeyEvent* e : {&press, &release}) {
      EXPECT_EQ(e->character, c.character);
      EXPECT_EQ(e->special, c.special);
      EXPECT_EQ(e->modifiers, c.modifiers);
      EXPECT_FALSE(e->is_alt);
      EXPECT_FALSE(e->is_ctrl);
    }
  }
}

TEST_F(InputHooksTest, FollowsKeyboardMappingChanges) {
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(false, true));
  ASSERT_TRUE(hooks->start());
  // The code is looked up once, before the remapping, so both taps hit the same physical key
  // whatever it means by then.
  const KeyCode code = XKeysymToKeycode(_display, XK_F5);
  const auto tap = [&] {
    XTestFakeKeyEvent(_display, code, True, CurrentTime);
    XTestFakeKeyEvent(_display, code, False, CurrentTime);
    XSync(_display, False);
  };
  tap();  // the hook has now read the key map once
  ASSERT_TRUE(recorder.wait_keys(2));
  int per_code = 0;
  // Fetches the whole row of keysyms for this code, per_code of them, so that the row can be put
  // back complete.
  KeySym* saved = XGetKeyboardMapping(_display, code, 1, &per_code);
  KeySym f6 = XK_F6;
  XChangeKeyboardMapping(_display, code, 1, &f6, 1);
  XSync(_display, False);
  std::this_thread::sleep_for(200ms);  // the change is announced on the hook's own connection
  tap();
  // The result is kept and asserted further down, so a timeout cannot leave the test early with
  // the server's key map still changed.
  const bool seen = recorder.wait_keys(4);
  XChangeKeyboardMapping(_display, code, per_code, saved, 1);
  XFree(saved);
  XSync(_display, False);
  ASSERT_TRUE(seen);
  EXPECT_EQ(recorder.keys()[0].special, "f5");
  // Each tap adds a press and a release, so index 2 is the press of the second tap.
  EXPECT_EQ(recorder.keys()[2].special, "f6");
}

TEST_F(InputHooksTest, StopIsIdempotentAndHooksRestart) {
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(true, false));
  hooks->stop();  // before any start
  ASSERT_TRUE(hooks->start());
  EXPECT_TRUE(hooks->start());  // already running
  // Stops from a different thread than the one that called start.
  std::thread([&] { hooks->stop(); }).join();
  hooks->stop();
  // Made while the hook is stopped, so it must not turn up after the restart; the final check
  // expects only the later move.
  move(10, 10);
  ASSERT_TRUE(hooks->start());
  move(20, 30);
  ASSERT_TRUE(recorder.wait_move({20, 30}));
  EXPECT_EQ(recorder.moves(), (std::vector<std::pair<int, int>>{{20, 30}}));
}

TEST_F(InputHooksTest, StopFromInsideACallbackReturns) {
  std::unique_ptr<InputHooks> hooks;
  Recorder recorder;
  InputCallbacks callbacks = recorder.callbacks(false, true);
  // The capture copies the recorder's callback before the assignment replaces it. Recording comes
  // after the stop, so a recorded key proves that stop() returned from inside the callback.
  callbacks.on_key = [&, record = callbacks.on_key](const KeyEvent& k) {
    hooks->stop();
    record(k);
  };
  hooks = make_input_hooks(callbacks);
  ASSERT_TRUE(hooks->start());
  key(XK_a, true);
  key(XK_a, false);
  ASSERT_TRUE(recorder.wait_keys(1));
  // Leaves time for the release of the key to show up if the hook were still reporting.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(recorder.keys().size(), 1u);  // nothing after the stop
  EXPECT_TRUE(hooks->start());
  // The recorder is declared after the hooks and would be destroyed first, so the hooks are ended
  // here while their callbacks still have a target.
  hooks.reset();
}

TEST_F(InputHooksTest, StartFailsWithOneLineWithoutADisplay) {
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the variable.
  const std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", ":987", 1);
  Recorder recorder;
  auto hooks = make_input_hooks(recorder.callbacks(true, true));
  testing::internal::CaptureStdout();
  const bool started = hooks->start();
  const std::string out = testing::internal::GetCapturedStdout();
  // Restored before the first check, so the tests that follow connect to the real server whatever
  // the outcome here.
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_FALSE(started);
  // rfind from position 0 matches only at the very start, so this is a prefix test.
  EXPECT_EQ(out.rfind("[热键] ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // Stopping after a failed start has to be harmless.
  hooks->stop();
}

}  // namespace
}  // namespace qv::platform
