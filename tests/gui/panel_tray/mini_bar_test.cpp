// The floating mini bar on a real X server: placement, the colour-keyed look, the animation, pointer handling and
// leaving minimal mode. Pointer input goes through XTEST, so Enter and Leave come from the server itself.
#include "panel/mini_bar.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <map>
#include <optional>

#include "panel_fixture.h"
#include "platform/app_dir.h"
#include "tests/support/x11_probe.h"

namespace qv {
namespace {

using test::XProbe;

constexpr int kX = 200, kY = 150;  // the main window's corner, where the bar first appears
constexpr uint32_t kWhite = 0xFFFFFF;

class MiniBarTest : public test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    ws_ = platform::make_window_system();
    move_pointer(1200, 700);
    // A white desktop behind everything shows through wherever the bar is see-through.
    tk_->call({"toplevel", ".backdrop", "-background", "white"});
    tk_->call({"wm", "overrideredirect", ".backdrop", 1});
    tk_->call({"wm", "geometry", ".backdrop", "1280x800+0+0"});
    pump(100);
    tk_->call({"lower", ".backdrop"});
    tk_->call({"wm", "withdraw", "."});  // minimal mode hides the main window first
    bar_ = std::make_unique<FloatingMiniBar>(tk_, *app_, *ws_, [this] { ++restores_; });
  }
  void TearDown() override {
    bar_.reset();
    PanelFixture::TearDown();
  }
  Rect bar_rect() {
    const auto& w = bar_->window_path();
    return {number({"winfo", "rootx", w}), number({"winfo", "rooty", w}), number({"winfo", "width", w}),
            number({"winfo", "height", w})};
  }
  uint32_t pixel(int x, int y) { return probe_.grab(x, y, 1, 1)[0]; }
  bool open_at(int x, int y) {
    move_pointer(x, y);
    return pump_until([&] { return bar_->model().expanded(); }, 2000);
  }

  std::unique_ptr<platform::WindowSystem> ws_;
  std::unique_ptr<FloatingMiniBar> bar_;
  int restores_ = 0;
  XProbe probe_;
};

TEST_F(MiniBarTest, AppearsAtTheMainWindowCornerShowingOnlyItsCircleWithAOneTimeHint) {
  bar_->show();
  pump(100);
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 42, 42}));
  const auto px = probe_.grab(kX, kY, 42, 42);
  EXPECT_GT(XProbe::count_colour(px, 0x6366F1), 900) << "the indigo stand-in circle (no logo beside the test)";
  EXPECT_EQ(XProbe::count_colour(px, 0x010101), 0) << "the key colour never reaches the screen";
  EXPECT_EQ(px[0], kWhite) << "corners show the desktop";
  EXPECT_EQ(pixel(kX + 21, kY + 21), 0xF8FAFCu) << "play sign";

  const std::string hint = bar_->hint_path();
  ASSERT_FALSE(hint.empty());
  EXPECT_TRUE(mapped(hint));
  EXPECT_EQ(number({"winfo", "rootx", hint}), kX + 21 - number({"winfo", "reqwidth", hint}) / 2);
  EXPECT_EQ(number({"winfo", "rooty", hint}), kY + 50);

  // Hidden for a selection: a redraw after a switch keeps it hidden, and the hint stays its time.
  bar_->hide();
  app_->enabled_ = true;
  bar_->update_toggle_state(true);
  pump(50);
  EXPECT_FALSE(mapped(bar_->window_path()));
  EXPECT_TRUE(mapped(hint));
  EXPECT_TRUE(pump_until([&] { return tk_->eval({"winfo", "exists", hint}).value == "0"; }, 5500));

  bar_->show();
  pump(100);
  EXPECT_TRUE(mapped(bar_->window_path()));
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 42, 42}));
  EXPECT_TRUE(bar_->hint_path().empty()) << "the hint shows once per run";
  EXPECT_GT(XProbe::count_colour(probe_.grab(kX, kY, 42, 42), 0x6366F1), 900) << "collapsed never shows the state";
}

TEST_F(MiniBarTest, AtTheScreenCornerTheBarAndItsHintStayOnTheMonitor) {
  tk_->call({"wm", "geometry", ".", "+0+0"});
  pump(50);
  bar_->show();
  pump(100);
  EXPECT_EQ(bar_rect(), (Rect{0, 0, 42, 42}));
  const std::string hint = bar_->hint_path();
  ASSERT_FALSE(hint.empty());
  EXPECT_EQ(number({"winfo", "rootx", hint}), 0) << "centring under the circle would cut it at the left";
  EXPECT_EQ(number({"winfo", "rooty", hint}), 50);
}

TEST_F(MiniBarTest, ReshownAfterASelectionItComesBackClosedUnlessThePointerIsOnIt) {
  bar_->show();
  ASSERT_TRUE(open_at(kX + 21, kY + 21));
  bar_->hide();  // a screenshot started from the open bar
  move_pointer(1200, 700);
  pump(100);
  bar_->show();
  pump(100);
  EXPECT_FALSE(bar_->model().expanded());
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 42, 42}));
  EXPECT_GT(XProbe::count_colour(probe_.grab(kX, kY, 42, 42), 0x6366F1), 900);

  ASSERT_TRUE(open_at(kX + 21, kY + 21));
  bar_->hide();
  bar_->show();
  pump(100);
  EXPECT_TRUE(bar_->model().expanded()) << "the pointer is still on it";
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 88, 42}));

  // A window that came up meanwhile where the bar stands: the bar comes back above it.
  bar_->hide();
  move_pointer(1200, 700);
  tk_->call({"toplevel", ".cover", "-background", "black"});
  tk_->call({"wm", "overrideredirect", ".cover", 1});
  tk_->call({"wm", "geometry", ".cover", "120x60+" + std::to_string(kX - 10) + "+" + std::to_string(kY - 10)});
  pump(100);
  tk_->call({"raise", ".cover"});
  bar_->show();
  pump(100);
  EXPECT_GT(XProbe::count_colour(probe_.grab(kX, kY, 42, 42), 0x6366F1), 900);
}

// A plain X window of another client under the bar, which counts the button presses that reach it.
class PressProbe {
 public:
  explicit PressProbe(const Rect& r) : display_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0x00FF00;
    a.event_mask = ButtonPressMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), r.left, r.top, r.width, r.height, 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                            &a);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~PressProbe() { XCloseDisplay(display_); }
  int presses() {
    XSync(display_, False);
    XEvent e;
    while (XCheckWindowEvent(display_, window_, ButtonPressMask, &e)) ++presses_;
    return presses_;
  }

 private:
  Display* display_;
  Window window_ = 0;
  int presses_ = 0;
};

TEST_F(MiniBarTest, ClicksAnywhereOnTheOpenCirclesReachTheBarOnBothDrawingPaths) {
  struct Click {
    int x, y;  // from the bar's corner
    int toggles, screenshots;
  };
  const Click clicks[] = {
      {21, 21, 1, 0},  // the switch's centre
      {67, 22, 0, 1},  // the screenshot circle's centre: the camera's lens
      {67, 6, 0, 1},   // its upper part, above the camera
  };
  for (const bool compositor : {false, true}) {
    SCOPED_TRACE(compositor ? "per-pixel alpha" : "colour key");
    std::optional<test::ChildProcess> xcompmgr;
    if (compositor) {
      xcompmgr.emplace(std::vector<std::string>{"/usr/bin/xcompmgr"}, std::map<std::string, std::string>{},
                       dir_ / "xcompmgr.log");
      auto* d = static_cast<Display*>(tk_->x_display());
      ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)); }, 5000));
    }
    PressProbe below({kX, kY, 88, 42});
    bar_ = std::make_unique<FloatingMiniBar>(tk_, *app_, *ws_, [] {});
    bar_->show();
    ASSERT_TRUE(open_at(kX + 21, kY + 21));
    EXPECT_EQ(bar_->per_pixel_alpha(), compositor);
    for (const auto& c : clicks) {
      const int toggles = app_->toggles, screenshots = app_->screenshots;
      xdotool({"mousemove", std::to_string(kX + c.x), std::to_string(kY + c.y), "click", "1"});
      pump(150);
      EXPECT_EQ(app_->toggles - toggles, c.toggles) << c.x << "," << c.y;
      EXPECT_EQ(app_->screenshots - screenshots, c.screenshots) << c.x << "," << c.y;
    }
    EXPECT_EQ(below.presses(), 0) << "no click went through the bar";
    bar_.reset();
    if (xcompmgr) {
      xcompmgr->signal(SIGTERM);
      xcompmgr->wait(std::chrono::milliseconds(2000));
    }
    move_pointer(1200, 700);
  }
}

TEST_F(MiniBarTest, WhenTheCompositorStopsTheBarTurnsKeyedInsteadOfBlack) {
  test::ChildProcess xcompmgr({"/usr/bin/xcompmgr"}, {}, dir_ / "xcompmgr.log");
  auto* d = static_cast<Display*>(tk_->x_display());
  const Atom cm = XInternAtom(d, "_NET_WM_CM_S0", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(d, cm) != None; }, 5000));
  bar_->show();
  pump(300);
  ASSERT_TRUE(bar_->per_pixel_alpha());
  xcompmgr.signal(SIGTERM);
  xcompmgr.wait(std::chrono::milliseconds(2000));
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(d, cm) == None; }, 2000));
  pump(300);
  auto corners_show_the_desktop = [&] {
    const auto px = probe_.grab(kX, kY, 42, 42);
    return px[0] == kWhite && px[41] == kWhite && px[41 * 42] == kWhite && px[41 * 42 + 41] == kWhite;
  };
  EXPECT_TRUE(corners_show_the_desktop());
  EXPECT_FALSE(bar_->per_pixel_alpha()) << "the bar follows the compositor's end at once";
  bar_->hide();
  bar_->show();
  pump(200);
  EXPECT_TRUE(corners_show_the_desktop());
  EXPECT_GT(XProbe::count_colour(probe_.grab(kX, kY, 42, 42), 0x6366F1), 900);
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 42, 42}));
}

TEST_F(MiniBarTest, OpensInStepsAndFinishesWhatItStartedDespiteALeave) {
  bar_->show();
  pump(100);
  move_pointer(kX + 21, kY + 21);
  std::vector<double> seen;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(pump_until([&] {
    if (seen.empty() || seen.back() != bar_->model().progress()) seen.push_back(bar_->model().progress());
    return seen.back() > 0.2;
  }, 2000));
  move_pointer(1200, 700);  // leaves while the bar is still opening
  ASSERT_TRUE(pump_until([&] {
    if (seen.back() != bar_->model().progress()) seen.push_back(bar_->model().progress());
    return bar_->model().expanded();
  }, 2000));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(7 * MiniBarModel::_ANIM_DELAY)) << "eight steps 18 ms apart";
  EXPECT_GE(seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  pump(300);
  EXPECT_TRUE(bar_->model().expanded()) << "the leave during the opening was ignored";
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 88, 42})) << "it grew to the right; its corner stayed";

  EXPECT_EQ(pixel(kX + 21, kY + 6), 0x6366F1u) << "switch, off";
  EXPECT_EQ(pixel(kX + 67, kY + 6), 0x8B5CF6u) << "screenshot circle";
  EXPECT_EQ(pixel(kX + 44, kY + 21), kWhite) << "the gap shows the desktop";
  EXPECT_EQ(pixel(kX + 67, kY + 22), 0x8B5CF6u) << "keyed, the lens is drawn: a hole would take no click";
  EXPECT_EQ(XProbe::count_colour(probe_.grab(kX, kY, 88, 42), 0x010101), 0);

  ASSERT_TRUE(open_at(kX + 21, kY + 21));
  move_pointer(1200, 700);
  ASSERT_TRUE(pump_until([&] { return !bar_->model().expanded() && !bar_->model().animating(); }, 2000));
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 42, 42}));
}

TEST_F(MiniBarTest, CrossingTheGapKeepsTheBarOpenSoTheScreenshotCircleCanBeClicked) {
  bar_->show();
  ASSERT_TRUE(open_at(kX + 21, kY + 21));
  move_pointer(kX + 20, kY + 22);  // the pointer's circle is known from its moves once the bar is open
  pump(100);
  EXPECT_EQ(pixel(kX + 21, kY + 6), 0x4338CAu) << "the switch darkens under the pointer";
  move_pointer(kX + 44, kY + 21);
  pump(300);
  ASSERT_TRUE(bar_->model().expanded()) << "the see-through gap is still the bar";
  move_pointer(kX + 67, kY + 10);  // above the camera, whose lens is a hole
  pump(100);
  EXPECT_EQ(pixel(kX + 67, kY + 6), 0x6D28D9u) << "the screenshot circle darkens under the pointer";
  EXPECT_EQ(pixel(kX + 21, kY + 6), 0x6366F1u);
  xdotool({"click", "1"});
  pump(100);
  EXPECT_EQ(app_->screenshots, 1);
  EXPECT_EQ(app_->toggles, 0);

  // Leaving the bar's rectangle through the gap closes it.
  move_pointer(kX + 44, kY + 21);
  pump(100);
  move_pointer(kX + 44, kY - 40);
  EXPECT_TRUE(pump_until([&] { return !bar_->model().expanded() && !bar_->model().animating(); }, 2000));
}

TEST_F(MiniBarTest, ClicksSwitchDragsMoveAndARightClickBringsTheMainWindowBack) {
  bar_->show();
  pump(100);
  // Clicked at once on arrival: the bar is still opening, and the click switches wherever it lands.
  xdotool({"mousemove", std::to_string(kX + 21), std::to_string(kY + 21), "click", "1"});
  ASSERT_TRUE(pump_until([&] { return bar_->model().expanded(); }, 2000));
  EXPECT_EQ(app_->toggles, 1);
  move_pointer(kX + 20, kY + 22);
  pump(100);
  EXPECT_EQ(pixel(kX + 21, kY + 6), 0x16A34Au) << "on, under the pointer";
  move_pointer(kX + 67, kY + 10);
  pump(100);
  EXPECT_EQ(pixel(kX + 21, kY + 6), 0x22C55Eu) << "on";
  EXPECT_EQ(pixel(kX + 21, kY + 21), 0xF8FAFCu) << "stop square";
  move_pointer(kX + 21, kY + 21);
  pump(50);

  struct Press {
    int dx, dy, hold_ms;
    int toggles_after;
    Point corner_after;
  };
  const Press presses[] = {
      {4, 4, 0, 2, {kX, kY}},             // under the threshold: a click
      {30, 20, 0, 2, {kX + 30, kY + 20}},  // a drag moves the bar and never clicks
      {0, 0, 600, 2, {kX + 30, kY + 20}},  // held too long: nothing
  };
  for (const auto& p : presses) {
    const Rect before = bar_rect();
    const int x = before.left + 21, y = before.top + 21;
    move_pointer(x, y);
    pump(50);
    xdotool({"mousedown", "1", "mousemove", std::to_string(x + p.dx), std::to_string(y + p.dy)});
    pump(p.hold_ms + 50);
    xdotool({"mouseup", "1"});
    pump(100);
    EXPECT_EQ(app_->toggles, p.toggles_after) << p.dx << "," << p.dy << " held " << p.hold_ms;
    EXPECT_EQ((Point{bar_rect().left, bar_rect().top}), p.corner_after) << p.dx << "," << p.dy;
  }

  xdotool({"click", "3"});
  pump(100);
  EXPECT_EQ(restores_, 1);
  EXPECT_FALSE(mapped(bar_->window_path()));
  EXPECT_TRUE(mapped("."));

  tk_->call({"wm", "withdraw", "."});
  move_pointer(1200, 700);
  bar_->show();
  pump(100);
  EXPECT_EQ((Point{bar_rect().left, bar_rect().top}), (Point{kX + 30, kY + 20})) << "back where it was left";
  EXPECT_TRUE(bar_->hint_path().empty());
}

// With the logo beside the executable, where the program looks for it.
class MiniBarLogoTest : public MiniBarTest {
 protected:
  void SetUp() override {
    logo_ = platform::executable_dir() / "Quorvantis商标.png";
    std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "resources" / "Quorvantis商标.png", logo_,
                               std::filesystem::copy_options::overwrite_existing);
    MiniBarTest::SetUp();
  }
  void TearDown() override {
    MiniBarTest::TearDown();
    std::filesystem::remove(logo_);
  }
  // Pixels clearly darker than the logo's blue disc (74, 144, 217): over the white desktop every edge pixel lies
  // between the logo's colours and white, give or take the Lanczos filter's small undershoot.
  static int darker_than_logo(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += ((p >> 16) & 0xFF) < 50 || ((p >> 8) & 0xFF) < 110 || (p & 0xFF) < 180;
    return n;
  }
  static int between_blue_and_white(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += p != kWhite && XProbe::count_near({p}, 0x4A90D9, 10) == 0;
    return n;
  }
  int window_depth() {
    auto* d = static_cast<Display*>(tk_->x_display());
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, tk_->x_window(bar_->window_path()), &attributes);
    return attributes.depth;
  }
  std::filesystem::path logo_;
};

TEST_F(MiniBarLogoTest, WithoutACompositorTheKeyedEdgesAreNeverDarkerThanTheLogo) {
  bar_->show();
  pump(150);
  EXPECT_FALSE(bar_->per_pixel_alpha());
  const auto px = probe_.grab(kX, kY, 42, 42);
  EXPECT_GT(XProbe::count_near(px, 0x4A90D9, 10), 600) << "the logo's disc";
  EXPECT_EQ(darker_than_logo(px), 0);
  EXPECT_EQ(px[0], kWhite);
}

TEST_F(MiniBarLogoTest, WithACompositorTheBarIsA32BitWindowWithSmoothEdges) {
  test::ChildProcess compositor({"/usr/bin/xcompmgr"}, {}, dir_ / "xcompmgr.log");
  auto* d = static_cast<Display*>(tk_->x_display());
  const Atom cm = XInternAtom(d, "_NET_WM_CM_S0", False);
  ASSERT_TRUE(pump_until([&] { return XGetSelectionOwner(d, cm) != None; }, 5000)) << "xcompmgr did not start";
  bar_->show();
  pump(300);
  ASSERT_TRUE(bar_->per_pixel_alpha());
  EXPECT_EQ(window_depth(), 32);
  const auto px = probe_.grab(kX, kY, 42, 42);
  EXPECT_GT(XProbe::count_near(px, 0x4A90D9, 10), 600) << "the logo's disc";
  EXPECT_EQ(darker_than_logo(px), 0);
  EXPECT_EQ(px[0], kWhite) << "the transparent corner shows the desktop";
  EXPECT_GT(between_blue_and_white(px), 20) << "edges blend into the desktop";

  // Opening draws the open bar the same way, and a click still lands.
  ASSERT_TRUE(open_at(kX + 21, kY + 21));
  pump(100);
  EXPECT_EQ(pixel(kX + 67, kY + 6), 0x8B5CF6u) << "screenshot circle";
  EXPECT_EQ(pixel(kX + 44, kY + 21), kWhite) << "the gap shows the desktop";
  EXPECT_EQ(bar_rect(), (Rect{kX, kY, 88, 42}));
  bar_.reset();
  compositor.signal(SIGTERM);
  compositor.wait(std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace qv
