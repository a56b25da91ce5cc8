// The main window leaving for the tray or minimal mode and coming back, under a window manager that frames and
// places windows (openbox): where its frame stands afterwards, its WM_STATE, and the focus.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "panel/mini_bar.h"
#include "panel/tray_icon.h"
#include "panel/withdraw_in_place.h"
#include "panel_fixture.h"
#include "tray_host.h"

namespace qv {
namespace {

using test::TrayHost;

constexpr long kWithdrawn = 0, kNormal = 1, kIconic = 3;
constexpr int kHostX = 1000, kHostY = 0;

class WindowManagerTest : public test::PanelFixture {
 protected:
  // Placed by the manager, as the program's main window is: it never asks for a position of its own.
  std::string main_window_geometry() const override { return "310x280"; }
  // WM_STATE of the main window's client window (Tk's wrapper, the parent of its inner window); withdrawn when
  // the manager removed it.
  long wm_state() {
    auto* d = static_cast<Display*>(tk_->x_display());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, tk_->x_window("."), &root, &parent, &children, &count);
    if (children) XFree(children);
    const Atom state = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long value = kWithdrawn;
    if (XGetWindowProperty(d, parent, state, 0, 2, False, state, &type, &format, &n, &after, &data) == Success &&
        data && n >= 1)
      value = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return value;
  }
  // The frame's corner as Tk reads it, and the window's own corner inside it.
  Point frame_corner() {
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(tk_->call({"wm", "geometry", "."}).c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    return {x, y};
  }
  Point client_corner() { return {number({"winfo", "rootx", "."}), number({"winfo", "rooty", "."})}; }
  // As a user drags it: the manager moves the frame, the program asked for nothing.
  void move_frame(int x, int y) {
    xdotool({"windowmove", tk_->call({"wm", "frame", "."}), std::to_string(x), std::to_string(y)});
    ASSERT_TRUE(pump_until([&] { return frame_corner() == Point{x, y}; }, 2000)) << "the manager did not move it";
  }
};

TEST_F(WindowManagerTest, TheMainWindowComesBackWhereItsFrameStoodWithTheFocus) {
  enum class Way { close_to_tray, minimal_mode };
  struct Case {
    bool tray_host;
    Way way;
    long hidden_state;
  };
  const Case cases[] = {
      {true, Way::close_to_tray, kWithdrawn},
      {false, Way::close_to_tray, kIconic},  // nothing would bring it back: minimised instead
      {true, Way::minimal_mode, kWithdrawn},
      {false, Way::minimal_mode, kWithdrawn},
  };
  app_->config_.set(cfg::CLOSE_BUTTON_ACTION, "minimize");
  auto ws = platform::make_window_system();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tray_host ? "tray host, " : "no tray host, ") +
                 (c.way == Way::close_to_tray ? "close" : "minimal mode"));
    std::unique_ptr<TrayHost> host;
    if (c.tray_host) host = std::make_unique<TrayHost>(kHostX, kHostY, 200, 40);
    TrayIcon tray(tk_, *app_);
    ASSERT_TRUE(pump_until([&] { return tray.has_icon() && (!host || tray.icon_docked()); }, 3000));
    move_frame(101, 120);
    const Point client = client_corner();
    ASSERT_NE(client, (Point{101, 120})) << "the frame holds a title bar";

    FloatingMiniBar bar(tk_, *app_, *ws, [] {});
    if (c.way == Way::close_to_tray) {
      tray._on_close_button();
      ASSERT_TRUE(pump_until([&] { return wm_state() == c.hidden_state; }, 4000)) << wm_state();
      ASSERT_TRUE(pump_until([&] { return !mapped("."); }, 1000));
      // Back as the user brings it: the tray icon's click, else the window's own entry (the task bar's).
      if (host) xdotool({"mousemove", std::to_string(kHostX + 16), std::to_string(kHostY + 16), "click", "1"});
      else tray._do_show_window();
    } else {
      withdraw_in_place(*tk_, ".");  // as the application enters minimal mode
      bar.show();
      pump(200);
      EXPECT_EQ(wm_state(), c.hidden_state);
      const std::string w = bar.window_path();
      move_pointer(number({"winfo", "rootx", w}) + 21, number({"winfo", "rooty", w}) + 21);
      pump(300);
      xdotool({"click", "3"});
    }
    ASSERT_TRUE(pump_until([&] { return mapped(".") && wm_state() == kNormal; }, 3000)) << wm_state();
    pump(200);
    EXPECT_EQ(frame_corner(), (Point{101, 120})) << frame_corner().x << "," << frame_corner().y;
    EXPECT_EQ(client_corner(), client) << client_corner().x << "," << client_corner().y;
    EXPECT_TRUE(pump_until([&] { return tk_->call({"focus"}) == "."; }, 1000));
    tk_->call({"wm", "attributes", ".", "-topmost", 0});
  }
}

}  // namespace
}  // namespace qv
