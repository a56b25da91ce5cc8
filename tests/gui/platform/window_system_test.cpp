// The window-system facilities on real Tk toplevels under a real X server, checked through the screen's pixels,
// XTEST clicks and the window tree.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_system.h"

// Handed to posix_spawnp so that the compositing manager inherits this process's environment,
// DISPLAY included.
extern char** environ;

namespace qv::platform {
namespace {

using namespace std::chrono_literals;

// The same colour as KEY_RGB below. It is one step away from black, so black content does not
// count as the key.
constexpr const char* KEY = "#010101";

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Lets GoogleTest print the channel values when a pixel comparison fails.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

constexpr Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, KEY_RGB{1, 1, 1};

// The suite shares one Tcl interpreter and a second X connection, while each test gets a fresh
// WindowSystem. Tk draws on its own connection and the checks read on the other, so requests on
// one must reach the server before the other looks at the result.
class WindowSystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Tcl requires this call before the first interpreter is created, as it sets up the library.
    Tcl_FindExecutable(nullptr);
    _interp = Tcl_CreateInterp();
    ASSERT_EQ(Tcl_Init(_interp), TCL_OK) << Tcl_GetStringResult(_interp);
    ASSERT_EQ(Tk_Init(_interp), TCL_OK) << Tcl_GetStringResult(_interp);
    Tcl_CreateObjCommand(_interp, "record_click", &WindowSystemTest::_record_click, nullptr, nullptr);
    _screen = XOpenDisplay(nullptr);
    ASSERT_NE(_screen, nullptr);
    tcl({"wm", "withdraw", "."});
  }
  static void TearDownTestSuite() {
    XCloseDisplay(_screen);
    Tcl_DeleteInterp(_interp);
  }
  // Removes the window names that the tests reuse. The update lets Tk finish the destruction and
  // handle leftover events before the click list is emptied, so nothing leaks into the next test.
  void TearDown() override {
    for (const char* path : {".a", ".b", ".c"}) {
      if (tcl({"winfo", "exists", path}) == "1") tcl({"destroy", path});
    }
    tcl({"update"});
    _clicks.clear();
  }

  // One Tcl command from separate words; a Tcl error fails the test.
  static std::string tcl(std::initializer_list<std::string> words) {
    // The words go to Tcl as separate objects without being parsed as a script, so spaces and
    // special characters in titles or colours need no quoting. Each object is kept referenced
    // until the evaluation is over.
    std::vector<Tcl_Obj*> objs;
    for (const std::string& w : words) {
      objs.push_back(Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
      Tcl_IncrRefCount(objs.back());
    }
    if (Tcl_EvalObjv(_interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL) != TCL_OK) {
      ADD_FAILURE() << Tcl_GetStringResult(_interp);
    }
    for (Tcl_Obj* o : objs) Tcl_DecrRefCount(o);
    return Tcl_GetStringResult(_interp);
  }

  static Display* tk_display() { return Tk_Display(Tk_MainWindow(_interp)); }

  static NativeWindow native(const std::string& path) {
    // winfo id gives a hexadecimal string with a 0x prefix, which stoul accepts in base 16.
    return {tk_display(), std::stoul(tcl({"winfo", "id", path}), nullptr, 16)};
  }

  // A borderless toplevel filled by a canvas of `colour`, withdrawn and ready to show.
  static void make_window(const std::string& path, int x, int y, int w, int h, const std::string& colour) {
    tcl({"toplevel", path, "-bg", colour});
    // Tk maps a new toplevel when it goes idle, so withdrawing it at once keeps it off the screen
    // until show().
    tcl({"wm", "withdraw", path});
    tcl({"wm", "overrideredirect", path, "1"});
    // Builds a Tk geometry string, such as 400x60+100+100 for a 400 by 60 window at (100, 100).
    tcl({"wm", "geometry", path, std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                                     std::to_string(y)});
    tcl({"canvas", path + ".c", "-bg", colour, "-highlightthickness", "0", "-width", std::to_string(w), "-height",
         std::to_string(h)});
    tcl({"pack", path + ".c"});
    // Runs the pending layout work without handling input or other window events.
    tcl({"update", "idletasks"});
  }
  static void show(const std::string& path) {
    tcl({"wm", "deiconify", path});
    tcl({"update"});
  }

  // What the screen shows at a point, read on the test's own connection.
  static Rgb screen_pixel(int x, int y) {
    // Makes the server finish what Tk has drawn so far; otherwise the read on the other connection
    // could overtake it.
    XSync(tk_display(), False);
    // An image of the root window includes the windows visible over it, so this is the pixel a
    // user would see.
    XImage* image = XGetImage(_screen, DefaultRootWindow(_screen), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Unpacks eight bits per channel with red on top, so the tests need a true-colour screen of
    // that layout.
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }

  // Tk puts a toplevel inside a wrapper window of its own, and winfo id names the inner one.
  // Stacking, shape and window-manager properties belong to the wrapper, which this returns.
  static Window parent_of(Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(_screen, w, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  }

  static void click(int x, int y) {
    XTestFakeMotionEvent(_screen, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(_screen, 1, True, CurrentTime);
    XTestFakeButtonEvent(_screen, 1, False, CurrentTime);
    XSync(_screen, False);
    // Serves Tk's events for up to 50 rounds of 10 ms, until a binding records a click. A click
    // that reaches no binding leaves the list empty for the caller's check. The list must be empty
    // beforehand, or the wait ends at once.
    for (int i = 0; i < 50 && _clicks.empty(); ++i) {
      tcl({"update"});
      std::this_thread::sleep_for(10ms);
    }
  }

  static int _record_click(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    // Two words are the command name and the label that the binding passes.
    if (objc == 2) _clicks.push_back(Tcl_GetString(objv[1]));
    return TCL_OK;
  }

  static inline Tcl_Interp* _interp = nullptr;
  static inline Display* _screen = nullptr;
  static inline std::vector<std::string> _clicks;
  std::unique_ptr<WindowSystem> _ws = make_window_system();
};

TEST_F(WindowSystemTest, ColourKeyShowsTheWindowBelowAndNeverFlashesTheKey) {
  make_window(".a", 40, 40, 600, 200, "#00ff00");
  show(".a");
  make_window(".b", 100, 100, 400, 60, KEY);
  // In screen coordinates the rectangle starts at (120, 110) and ends before (220, 150), so (170,
  // 130) lies inside it and (400, 130) lies on key colour.
  tcl({".b.c", "create", "rectangle", "20", "10", "120", "50", "-fill", "#ff0000", "-outline", "", "-tags", "r"});

  std::vector<Rgb> during;
  ASSERT_TRUE(_ws->update_colour_key(native(".b"), KEY, [&] {
    show(".b");
    // Sampled inside the callback, when Tk has already mapped and drawn the window. Both points
    // must still show the green window underneath, as the shape is not in place yet.
    during = {screen_pixel(400, 130), screen_pixel(170, 130)};
  }));
  EXPECT_EQ(during, (std::vector<Rgb>{GREEN, GREEN})) << "the window showed before it was shaped";
  EXPECT_EQ(screen_pixel(400, 130), GREEN);  // key colour: the window below
  EXPECT_EQ(screen_pixel(170, 130), RED);    // own pixel
  EXPECT_EQ(screen_pixel(120, 110), RED);    // the item's corner
  // One pixel diagonally outside the corner, which pins the edge of the shape exactly.
  EXPECT_EQ(screen_pixel(119, 109), GREEN);

  ASSERT_TRUE(_ws->update_colour_key(native(".b"), KEY, [&] {
    // Moves the rectangle to screen x 350 to 450, so the two sample points swap roles: 400 becomes
    // red and 170 becomes key colour.
    tcl({".b.c", "coords", "r", "250", "10", "350", "50"});
    tcl({"update"});
    during = {screen_pixel(400, 130), screen_pixel(170, 130)};
  }));
  // During the change either the old or the new content may show, so only the bare key colour is
  // ruled out.
  EXPECT_NE(during[0], KEY_RGB);
  EXPECT_NE(during[1], KEY_RGB);
  EXPECT_EQ(screen_pixel(170, 130), GREEN);
  EXPECT_EQ(screen_pixel(400, 130), RED);

  ASSERT_TRUE(_ws->update_colour_key(native(".b"), KEY, [&] {  // the window grows with its content
    tcl({"wm", "geometry", ".b", "520x60"});
    tcl({".b.c", "configure", "-width", "520"});
    // The rectangle now covers screen x 520 to 600, beyond the old right edge at 500, so it can be
    // seen only if the shape follows the new size.
    tcl({".b.c", "coords", "r", "420", "10", "500", "50"});
    tcl({"update"});
  }));
  EXPECT_EQ(screen_pixel(560, 130), RED);
  EXPECT_EQ(screen_pixel(400, 130), GREEN);

  // A 400x60 content change costs little enough to follow every hover.
  const auto start = std::chrono::steady_clock::now();
  const int rounds = 50;
  for (int i = 0; i < rounds; ++i) {
    _ws->update_colour_key(native(".b"), KEY, [&] {
      // Steps one pixel left and right in turn, so the content changes every round without
      // drifting away.
      tcl({".b.c", "move", "r", i % 2 ? "1" : "-1", "0"});
      tcl({"update"});
    });
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The average is only recorded as a test property; no limit is asserted, so a slow machine does
  // not fail the test.
  RecordProperty("colour_key_update_ms", std::to_string(ms / rounds));
}

TEST_F(WindowSystemTest, ColourKeyFailsCleanlyOnAHiddenOrBadWindow) {
  make_window(".b", 100, 100, 200, 50, KEY);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(_ws->update_colour_key(native(".b"), KEY, [] {}));  // never shown: nothing to read
  // An id that no client is expected to own, which makes the requests on it fail with X errors.
  EXPECT_FALSE(_ws->update_colour_key({tk_display(), 0x7ffffff0}, KEY, [] {}));
  EXPECT_FALSE(_ws->update_colour_key(native(".b"), "no such colour", [&] { show(".b"); }));
  const std::string out = testing::internal::GetCapturedStdout();
  // The three failing calls together may print exactly two lines.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_EQ(out.rfind("[窗口] ", 0), 0u) << out;
}

TEST_F(WindowSystemTest, ClickThroughPassesClicksToTheWindowBelow) {
  make_window(".a", 200, 200, 300, 300, "#00ff00");
  // Bound on the toplevel, yet it also fires for clicks on the canvas that fills it, because Tk
  // includes the toplevel in the binding tags of its children.
  tcl({"bind", ".a", "<Button-1>", "record_click below"});
  show(".a");
  make_window(".b", 250, 250, 100, 100, "#0000ff");
  tcl({"bind", ".b", "<Button-1>", "record_click above"});
  show(".b");
  ASSERT_EQ(screen_pixel(300, 300), BLUE);

  ASSERT_TRUE(_ws->set_click_through(native(".b"), true));
  click(300, 300);
  EXPECT_EQ(_clicks, std::vector<std::string>{"below"});
  EXPECT_EQ(screen_pixel(300, 300), BLUE);  // still seen, only not hit

  // Without this, click() would find the earlier entry and return before the new click was
  // handled.
  _clicks.clear();
  ASSERT_TRUE(_ws->set_click_through(native(".b"), false));
  click(301, 301);
  EXPECT_EQ(_clicks, std::vector<std::string>{"above"});
}

TEST_F(WindowSystemTest, RaisePutsTheWindowOnTop) {
  make_window(".a", 100, 100, 200, 200, "#ff0000");
  show(".a");
  make_window(".b", 150, 150, 200, 200, "#0000ff");
  show(".b");
  // The windows overlap from (150, 150) to (300, 300), so this point shows whichever is on top.
  ASSERT_EQ(screen_pixel(200, 200), BLUE);

  _ws->raise_window(native(".a"));
  EXPECT_EQ(screen_pixel(200, 200), RED);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(_screen, DefaultRootWindow(_screen), &root, &parent, &children, &count);
  ASSERT_GT(count, 0u);
  // XQueryTree lists children from bottom to top, so the last one is the topmost window.
  EXPECT_EQ(children[count - 1], parent_of(native(".a").window));
  XFree(children);

  _ws->force_topmost(native(".b"));
  EXPECT_EQ(screen_pixel(200, 200), BLUE);
}

TEST_F(WindowSystemTest, ForceTopmostAsksTheWindowManagerToKeepAManagedWindowAbove) {
  // Unlike the windows from make_window, this one is not override-redirect, so a window manager
  // would manage it.
  tcl({"toplevel", ".a"});
  tcl({"update"});
  const Window root = DefaultRootWindow(_screen);
  // Only one client at a time can hold this mask on the root, so no real window manager may be
  // running. It is selected after the window is mapped, because later map requests would come to
  // the test, which does not carry them out.
  XSelectInput(_screen, root, SubstructureRedirectMask);  // the test plays the window manager
  XSync(_screen, False);
  _ws->force_topmost(native(".a"));
  // The round trip brings events that the server has already sent into the local queue, where
  // XPending finds them.
  XSync(_screen, False);
  XEvent event{};
  bool got = false;
  // Skips other redirected requests, such as restacking, until the client message turns up.
  while (XPending(_screen) && !got) {
    XNextEvent(_screen, &event);
    got = event.type == ClientMessage;
  }
  // Gives the role back before the assertions, so a failure does not leave later windows waiting
  // for a manager.
  XSelectInput(_screen, root, NoEventMask);
  XSync(_screen, False);
  ASSERT_TRUE(got);
  EXPECT_EQ(event.xclient.window, parent_of(native(".a").window));
  EXPECT_EQ(event.xclient.message_type, XInternAtom(_screen, "_NET_WM_STATE", False));
  // The value 1 asks for the states to be added; the next two words name both states in a single
  // message.
  EXPECT_EQ(event.xclient.data.l[0], 1);
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[1]), XInternAtom(_screen, "_NET_WM_STATE_ABOVE", False));
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[2]), XInternAtom(_screen, "_NET_WM_STATE_SKIP_TASKBAR", False));
}

TEST_F(WindowSystemTest, OpacitySetsAndClearsTheProperty) {
  make_window(".a", 10, 10, 50, 50, "#ff0000");
  show(".a");
  const Window wrapper = parent_of(native(".a").window);
  const Atom opacity = XInternAtom(_screen, "_NET_WM_WINDOW_OPACITY", False);
  // Returns -1 when the property is absent, which keeps that case apart from a stored opacity of
  // 0.
  const auto read = [&]() -> long long {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(_screen, wrapper, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data);
    // Xlib returns 32-bit property items as an array of long, whatever the size of long, hence the
    // cast.
    const long long value = n == 1 ? static_cast<long long>(*reinterpret_cast<unsigned long*>(data)) : -1;
    if (data) XFree(data);
    return value;
  };
  ASSERT_TRUE(_ws->set_opacity(native(".a"), 0.5));
  // Half of 0xffffffff is 2147483647.5, which is stored rounded down as 0x7fffffff.
  EXPECT_EQ(read(), 0x7fffffff);
  ASSERT_TRUE(_ws->set_opacity(native(".a"), 0.0));
  EXPECT_EQ(read(), 0);
  ASSERT_TRUE(_ws->set_opacity(native(".a"), 1.0));
  // Full opacity removes the property instead of storing the maximum value.
  EXPECT_EQ(read(), -1);
}

// The result points into the list, so it is valid only while the list lives, and two results from
// the same list can be compared to see which comes first.
const WindowInfo* find(const std::vector<WindowInfo>& list, unsigned long id) {
  for (const WindowInfo& w : list) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

TEST_F(WindowSystemTest, WindowListReportsClassTitleRectangleAndOrder) {
  tcl({"toplevel", ".a", "-class", "QvProbe", "-width", "220", "-height", "90"});
  tcl({"wm", "title", ".a", "探针 Probe"});
  tcl({"wm", "geometry", ".a", "+300+200"});
  tcl({"update"});
  make_window(".b", 600, 500, 40, 40, "#ff0000");
  show(".b");
  // Created but not shown: the list must still contain it, marked as not viewable.
  make_window(".c", 700, 500, 40, 40, "#ff0000");

  const auto list = _ws->window_list(tk_display());
  const unsigned long a = _ws->toplevel_id(native(".a")), b = _ws->toplevel_id(native(".b"));
  const WindowInfo* probe = find(list, a);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->window_class, "QvProbe");
  EXPECT_EQ(probe->title, "探针 Probe");
  EXPECT_EQ(probe->rect, (Rect{300, 200, 220, 90}));
  EXPECT_TRUE(probe->viewable);
  EXPECT_FALSE(probe->iconic);
  const WindowInfo* hidden = find(list, _ws->toplevel_id(native(".c")));
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->viewable);
  ASSERT_NE(find(list, b), nullptr);
  EXPECT_LT(find(list, b), probe) << ".b was mapped last, so it comes first";
}

TEST_F(WindowSystemTest, WindowListFollowsTheWindowManagersStackingAndFrames) {
  tcl({"toplevel", ".a", "-width", "100", "-height", "80"});
  tcl({"wm", "geometry", ".a", "+50+60"});
  tcl({"toplevel", ".b", "-width", "100", "-height", "80"});
  tcl({"update"});
  const unsigned long a = _ws->toplevel_id(native(".a")), b = _ws->toplevel_id(native(".b"));
  // What a window manager would publish: .a above .b, .a framed, .b minimised.
  const Window root = DefaultRootWindow(_screen);
  const Atom stacking = XInternAtom(_screen, "_NET_CLIENT_LIST_STACKING", False);
  // Xlib takes 32-bit property data as an array of unsigned long, so these arrays use that type
  // even where long has 64 bits.
  const unsigned long order[] = {b, a};  // bottom to top
  XChangeProperty(_screen, root, stacking, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(order), 2);
  const unsigned long extents[] = {4, 6, 24, 2};  // left, right, top, bottom
  XChangeProperty(_screen, a, XInternAtom(_screen, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(extents), 4);
  const Atom wm_state = XInternAtom(_screen, "WM_STATE", False);
  // WM_STATE holds two items, the state and an icon window, which is 0 here for none.
  const unsigned long iconic[] = {IconicState, 0};
  XChangeProperty(_screen, b, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(iconic),
                  2);
  XSync(_screen, False);

  const auto list = _ws->window_list(tk_display());
  // The list is removed before any assertion, since the root window outlives this test and stale
  // ids would mislead later ones. The other two properties vanish with their windows.
  XDeleteProperty(_screen, root, stacking);
  XSync(_screen, False);
  // Only the published windows count, so Tk's withdrawn main window is left out.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, a);
  // The frame is added around the client area: x is 50 - 4 = 46, y is 60 - 24 = 36, width is 100 +
  // 4 + 6 = 110 and height is 80 + 24 + 2 = 106.
  EXPECT_EQ(list[0].rect, (Rect{46, 36, 110, 106}));
  EXPECT_FALSE(list[0].iconic);
  EXPECT_EQ(list[1].id, b);
  EXPECT_TRUE(list[1].iconic);
}

TEST_F(WindowSystemTest, CtrlDownFollowsEitherCtrlKey) {
  for (KeySym sym : {XK_Control_L, XK_Control_R}) {
    const KeyCode code = XKeysymToKeycode(_screen, sym);
    // On the second round this also shows that releasing the left key cleared the state.
    EXPECT_FALSE(_ws->ctrl_down(tk_display()));
    XTestFakeKeyEvent(_screen, code, True, CurrentTime);
    XSync(_screen, False);
    EXPECT_TRUE(_ws->ctrl_down(tk_display())) << XKeysymToString(sym);
    XTestFakeKeyEvent(_screen, code, False, CurrentTime);
    XSync(_screen, False);
  }
  EXPECT_FALSE(_ws->ctrl_down(tk_display()));
}

// A compositing manager already redirects every top-level window, so this client's redirect is refused; the
// shape must still follow the content. (xcompmgr itself repaints a shape only when the window maps, so the
// screen is not checked here.)
TEST_F(WindowSystemTest, ColourKeyShapesTheWindowUnderACompositingManager) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("xcompmgr"), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "xcompmgr", nullptr, nullptr, argv, environ), 0);
  const Atom owner = XInternAtom(_screen, "_NET_WM_CM_S0", False);
  // Spawning returns before the manager is ready, so this waits up to 2 seconds for it to take the
  // selection that marks it as active.
  for (int i = 0; i < 100 && !XGetSelectionOwner(_screen, owner); ++i) std::this_thread::sleep_for(20ms);
  // Noted now and asserted only after the process has been ended, so a failure does not leave it
  // running.
  const bool running = XGetSelectionOwner(_screen, owner) != 0;

  make_window(".b", 100, 100, 400, 60, KEY);
  tcl({".b.c", "create", "rectangle", "20", "10", "120", "50", "-fill", "#ff0000", "-outline", ""});
  const bool shaped = _ws->update_colour_key(native(".b"), KEY, [&] { show(".b"); });
  int count = 0, ordering = 0;
  // The server may describe the shape as several rectangles, so the loop below joins them into one
  // bounding box before comparing.
  XRectangle* rects = XShapeGetRectangles(_screen, parent_of(native(".b").window), ShapeBounding, &count, &ordering);
  XRectangle box{};
  if (count > 0) {
    int right = 0, bottom = 0;
    box = rects[0];
    for (int i = 0; i < count; ++i) {
      box.x = std::min(box.x, rects[i].x);
      box.y = std::min(box.y, rects[i].y);
      right = std::max(right, rects[i].x + rects[i].width);
      bottom = std::max(bottom, rects[i].y + rects[i].height);
    }
    // The item spans x 20 to 120 and y 10 to 50 within the window, giving 120 - 20 = 100 by 50 -
    // 10 = 40. A window left unshaped would give its full 400 by 60.
    box.width = static_cast<unsigned short>(right - box.x);
    box.height = static_cast<unsigned short>(bottom - box.y);
  }
  if (rects) XFree(rects);
  kill(pid, SIGTERM);
  // Reaps the child, so no zombie remains and the manager is gone before the test ends.
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(running);
  EXPECT_TRUE(shaped);
  EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}), (std::vector<int>{20, 10, 100, 40}));
}

}  // namespace
}  // namespace qv::platform
