// The tray icon and close action on a real X server, with and without a tray host to embed the icon.
#include "panel/tray_icon.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "tests/support/x11_probe.h"
#include "tray_host.h"

namespace qv {
namespace {

using test::TrayHost;
using test::XProbe;

constexpr int kHostX = 1000, kHostY = 0;
const std::string kBalloon = std::string(TrayIcon::kTitle) + "\n" + TrayIcon::kNotifyMessage;

class TrayIconTest : public test::PanelFixture {
 protected:
  bool notify_saved() {
    Config saved(settings_);
    return saved.load_user_config() && saved.get(cfg::TRAY_NOTIFY_SHOWN);
  }
  // The popup menu of the icon, once posted.
  std::string posted_menu() {
    std::istringstream children(tk_->call({"winfo", "children", "."}));
    for (std::string w; children >> w;)
      if (tk_->call({"winfo", "class", w}) == "Menu" && mapped(w)) return w;
    return {};
  }
  void click_menu_entry(const std::string& menu, int index) {
    const int x = number({"winfo", "rootx", menu}) + 20;
    const int y = number({"winfo", "rooty", menu}) + number({menu, "yposition", index}) + 5;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  XProbe probe_;
};

TEST_F(TrayIconTest, WithoutATrayHostClosingKeepsTheWindowWithinReachUntilATrayAppears) {
  TrayIcon tray(tk_, *app_);
  ASSERT_TRUE(pump_until([&] { return tray.has_icon(); }, 2000)) << "the icon is made 500 ms after start";
  EXPECT_FALSE(tray.icon_docked());

  app_->config_.set(cfg::CLOSE_BUTTON_ACTION, "minimize");
  testing::internal::CaptureStdout();
  tray._on_close_button();
  pump(TrayIcon::kDockChecks * TrayIcon::kDockCheckMs * 3 / 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "still waiting for the icon to dock";
  testing::internal::CaptureStdout();
  pump(TrayIcon::kDockChecks * TrayIcon::kDockCheckMs / 4 + 400);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[托盘] 没有可用的系统托盘"), std::string::npos);
  EXPECT_TRUE(mapped(".")) << "with nothing to bring it back, the window is not hidden";
  EXPECT_EQ(app_->stops, 0);
  EXPECT_FALSE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN)) << "no balloon was seen";
  EXPECT_FALSE(std::filesystem::exists(settings_));

  // A tray that starts while a close waits takes the icon in, and the window goes to it.
  tray._on_close_button();
  pump(300);
  EXPECT_TRUE(mapped("."));
  TrayHost host(kHostX, kHostY, 200, 40);
  ASSERT_TRUE(pump_until([&] { return !mapped("."); }, 3000));
  EXPECT_TRUE(tray.icon_docked());
  EXPECT_TRUE(pump_until([&] { return host.icons().size() == 1; }, 1000));
  EXPECT_TRUE(pump_until([&] { return host.balloons().size() == 1; }, 2000));
  pump(300);
  EXPECT_FALSE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN)) << "a balloon alone is never known to be seen";
  tray._do_show_window();

  app_->config_.set(cfg::CLOSE_BUTTON_ACTION, "exit");
  tray._on_close_button();
  EXPECT_EQ(app_->stops, 1);
}

TEST_F(TrayIconTest, FirstCloseToTheTrayHidesTheWindowAndSendsTheBalloonOncePerRun) {
  TrayHost host(kHostX, kHostY, 200, 40);
  ASSERT_TRUE(host.ok());
  auto tray = std::make_unique<TrayIcon>(tk_, *app_);
  ASSERT_TRUE(pump_until([&] { return tray->icon_docked() && host.icons().size() == 1; }, 3000));

  // The drawn stand-in (the test binary has no icon files beside it), with its title on the embedded window.
  // The embedded icon paints itself a moment after it docks.
  pump_until([&] { return probe_.grab(kHostX, kHostY, 32, 32)[16 * 32 + 16] == 0xFFFFFFu; }, 2000);
  const auto px = probe_.grab(kHostX, kHostY, 32, 32);
  EXPECT_EQ(px[16 * 32 + 16], 0xFFFFFFu) << "white centre";
  EXPECT_EQ(px[16 * 32 + 5], 0x4A90D9u) << "blue disc";
  const auto titled = probe_.find_by_name(TrayIcon::kTitle);
  ASSERT_EQ(titled.size(), 1u);
  EXPECT_EQ(titled[0].x, kHostX);

  testing::internal::CaptureStdout();
  tray->_on_close_button();
  EXPECT_FALSE(mapped("."));
  ASSERT_TRUE(pump_until([&] { return host.balloons().size() == 1; }, 3000));
  EXPECT_EQ(host.balloons()[0], kBalloon) << "no notification service here: the tray's balloon";
  pump(300);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("[托盘] ") + TrayIcon::kNotifyMessage + "\n");
  EXPECT_FALSE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN)) << "no notification service took it";
  EXPECT_FALSE(notify_saved());

  // A click on the icon runs its default item and brings the window back with the focus; the icon stays.
  xdotool({"mousemove", std::to_string(kHostX + 16), std::to_string(kHostY + 16), "click", "1"});
  ASSERT_TRUE(pump_until([&] { return mapped("."); }, 2000));
  EXPECT_TRUE(pump_until([&] { return tk_->call({"focus"}) == "."; }, 1000)) << "the pointer is on the tray";
  EXPECT_TRUE(tray->icon_docked());

  tray->_on_close_button();
  EXPECT_FALSE(mapped("."));
  pump(500);
  EXPECT_EQ(host.balloons().size(), 1u) << "the balloon goes out once per run";

  // The next run tries again: the message was never confirmed.
  tray.reset();
  ASSERT_TRUE(pump_until([&] { return host.icons().empty(); }, 2000));
  tk_->call({"wm", "deiconify", "."});
  test::FakeApp next_run(settings_);
  next_run.config_.load_user_config();
  TrayIcon again(tk_, next_run);
  ASSERT_TRUE(pump_until([&] { return again.icon_docked(); }, 3000));
  again._on_close_button();
  EXPECT_FALSE(mapped("."));
  EXPECT_TRUE(pump_until([&] { return host.balloons().size() == 2; }, 3000));
}

TEST_F(TrayIconTest, MenuShowsTheWindowAndQuitRemovesTheIconBeforeTheApplicationStops) {
  TrayHost host(kHostX, kHostY, 200, 40);
  ASSERT_TRUE(host.ok());
  TrayIcon tray(tk_, *app_);
  ASSERT_TRUE(pump_until([&] { return tray.icon_docked(); }, 3000));
  tk_->call({"wm", "withdraw", "."});
  pump(50);

  xdotool({"mousemove", std::to_string(kHostX + 16), std::to_string(kHostY + 16), "click", "3"});
  ASSERT_TRUE(pump_until([&] { return !posted_menu().empty(); }, 2000));
  std::string menu = posted_menu();
  EXPECT_EQ(tk_->call({menu, "entrycget", 0, "-label"}), "显示主窗口");
  EXPECT_EQ(tk_->call({menu, "type", 1}), "separator");
  EXPECT_EQ(tk_->call({menu, "entrycget", 2, "-label"}), "退出");
  click_menu_entry(menu, 0);
  ASSERT_TRUE(pump_until([&] { return mapped("."); }, 2000));

  xdotool({"mousemove", std::to_string(kHostX + 16), std::to_string(kHostY + 16), "click", "3"});
  ASSERT_TRUE(pump_until([&] { return !posted_menu().empty(); }, 2000));
  menu = posted_menu();
  // The icon goes in the menu action itself; the application's stop follows as a posted call.
  bool icon_at_stop = true;
  app_->on_stop = [&] { icon_at_stop = tray.has_icon(); };
  click_menu_entry(menu, 2);
  ASSERT_TRUE(pump_until([&] { return app_->stops == 1; }, 2000));
  EXPECT_FALSE(icon_at_stop);
  EXPECT_TRUE(pump_until([&] { return host.icons().empty(); }, 2000));
  tray._hide_tray_icon();  // as the application's stop does: nothing left to remove
  EXPECT_EQ(app_->stops, 1);
}

}  // namespace
}  // namespace qv
