// The first close to the tray under a tray host that shows no balloons: the message goes to the desktop's
// notification service (a stand-in on the test's own session bus), and is remembered only once the service took it.
#include <gtest/gtest.h>

#include <optional>

#include "notify_service.h"
#include "panel/tray_icon.h"
#include "panel_fixture.h"
#include "tray_host.h"

namespace qv {
namespace {

using test::NotifyService;
using test::TrayHost;

constexpr int kHostX = 1000, kHostY = 0;

class TrayNotifyTest : public test::PanelFixture {
 protected:
  bool notify_saved() {
    Config saved(settings_);
    return saved.load_user_config() && saved.get(cfg::TRAY_NOTIFY_SHOWN);
  }
  // Closes to the tray once the icon is docked, and waits for the window to go.
  void close_to_tray(TrayIcon& tray) {
    ASSERT_TRUE(pump_until([&] { return tray.icon_docked(); }, 3000));
    tk_->call({"wm", "deiconify", "."});
    pump(50);
    tray._on_close_button();
    ASSERT_TRUE(pump_until([&] { return !mapped("."); }, 3000));
  }
};

TEST_F(TrayNotifyTest, ATrayWithoutBalloonsGetsTheMessageAsADesktopNotificationOnce) {
  NotifyService service;
  ASSERT_TRUE(service.ok());
  TrayHost host(kHostX, kHostY, 200, 40, false);
  ASSERT_TRUE(host.ok());
  TrayIcon tray(tk_, *app_);
  ASSERT_TRUE(pump_until([&] { return tray.icon_docked(); }, 3000));
  tray._on_close_button();
  tray._show_tray_notify();  // asked again while the first is still on its way: still one
  EXPECT_FALSE(mapped("."));
  ASSERT_TRUE(pump_until([&] { return notify_saved(); }, 5000));
  pump(300);
  ASSERT_EQ(service.notes().size(), 1u);
  EXPECT_EQ(service.notes()[0].app_name, TrayIcon::kName);
  EXPECT_EQ(service.notes()[0].summary, TrayIcon::kTitle);
  EXPECT_EQ(service.notes()[0].body, TrayIcon::kNotifyMessage);
  EXPECT_TRUE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN));

  close_to_tray(tray);
  pump(500);
  EXPECT_EQ(service.notes().size(), 1u) << "the second close sends nothing";
  EXPECT_TRUE(host.balloons().empty());
}

TEST_F(TrayNotifyTest, UntilANotificationServiceTakesItTheMessageGoesToTheConsoleAndIsNotRemembered) {
  for (const bool refusing_service : {false, true}) {
    SCOPED_TRACE(refusing_service ? "a service that refuses" : "no service on the bus");
    std::optional<NotifyService> refusing;
    if (refusing_service) {
      refusing.emplace(false);
      ASSERT_TRUE(refusing->ok());
    }
    TrayHost host(kHostX, kHostY, 200, 40, false);  // shows no balloons, and cannot say so
    ASSERT_TRUE(host.ok());
    auto tray = std::make_unique<TrayIcon>(tk_, *app_);
    ASSERT_TRUE(pump_until([&] { return tray->icon_docked(); }, 3000));
    testing::internal::CaptureStdout();
    close_to_tray(*tray);
    pump(1500);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("[托盘] ") + TrayIcon::kNotifyMessage + "\n");
    EXPECT_FALSE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN));
    EXPECT_FALSE(notify_saved());

    // A later close, with a service that takes it now: shown and remembered.
    refusing.reset();
    NotifyService service;
    ASSERT_TRUE(service.ok());
    close_to_tray(*tray);
    ASSERT_TRUE(pump_until([&] { return notify_saved(); }, 5000));
    ASSERT_EQ(service.notes().size(), 1u);
    EXPECT_EQ(service.notes()[0].body, TrayIcon::kNotifyMessage);

    tray.reset();
    app_->config_.set(cfg::TRAY_NOTIFY_SHOWN, false);
    std::filesystem::remove(settings_);
  }
}

TEST_F(TrayNotifyTest, WithNothingToShowTheMessageItIsNotRememberedAsShown) {
  // No notification service on the bus, and no tray host: the icon never docks.
  TrayIcon tray(tk_, *app_);
  ASSERT_TRUE(pump_until([&] { return tray.has_icon(); }, 2000));
  testing::internal::CaptureStdout();
  tray._show_tray_notify();
  pump(TrayIcon::kDockChecks * TrayIcon::kDockCheckMs + 500);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(app_->config_.get(cfg::TRAY_NOTIFY_SHOWN));
  EXPECT_FALSE(std::filesystem::exists(settings_));

  // A tray that docks the icon within the wait is used: the balloon goes out then, unconfirmed.
  TrayHost host(kHostX, kHostY, 200, 40);
  tray._show_tray_notify();
  ASSERT_TRUE(pump_until([&] { return host.balloons().size() == 1; }, 4000));
  pump(300);
  EXPECT_FALSE(notify_saved());
}

}  // namespace
}  // namespace qv
