// The start-up tip on a real X server: its look and place, the count-down, and what its box saves.
#include "panel/startup_tip.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "virtual_monitors.h"

namespace qv {
namespace {

class StartupTipTest : public test::PanelFixture {
 protected:
  // The tests reach the tip's widgets by Tk path, so renaming a frame inside the tip breaks them.
  std::string row(const StartupTip& tip) { return tip.window_path() + ".outer.in.row"; }
  std::string countdown(const StartupTip& tip) { return tk_->call({row(tip) + ".count", "cget", "-text"}); }
  bool saved_tip_setting() {
    // A fresh Config reads the file back, which proves the value reached the disk and not just
    // app_'s copy in memory.
    Config saved(settings_);
    EXPECT_TRUE(saved.load_user_config());
    return saved.get(cfg::SHOW_STARTUP_TIP);
  }
};

TEST_F(StartupTipTest, CentredOnThePrimaryMonitor) {
  // The lower monitor is offset and smaller than the screen, so centring on the wrong area shows.
  // A tip 300 wide and 200 high belongs at 450,450; centred on the whole 1280x800 screen it would
  // be at 490,300.
  test::VirtualMonitors desk({{"TOP", {0, 0, 1280, 300}, false}, {"BOTTOM", {200, 300, 800, 500}, true}});
  StartupTip tip(tk_, app_->config_);
  const std::string w = tip.window_path();
  pump(50);
  ASSERT_TRUE(mapped(w));
  const int width = number({"winfo", "width", w}), height = number({"winfo", "height", w});
  EXPECT_EQ(number({"winfo", "rootx", w}), 200 + (800 - width) / 2);
  EXPECT_EQ(number({"winfo", "rooty", w}), 300 + (500 - height) / 2);
}

TEST_F(StartupTipTest, CentredCountingDownAndClosedByItsButtonWithoutLaterTicks) {
  StartupTip tip(tk_, app_->config_);
  const std::string w = tip.window_path();
  pump(50);
  ASSERT_TRUE(mapped(w));
  EXPECT_EQ(tk_->call({"wm", "overrideredirect", w}), "1");
  EXPECT_EQ(tk_->call({w + ".outer.in.title", "cget", "-text"}), "岚枢翻译 使用提示");
  EXPECT_EQ(tk_->call({w + ".outer.in.tip", "cget", "-text"}),
            "本程序主要用于软件界面翻译。\n如需大范围翻译，建议使用截屏翻译功能。\n\n"
            "初始运行时，词库正在加载...\n请稍等片刻。");
  EXPECT_EQ(tk_->call({w, "cget", "-background"}), "#1565C0") << "the 2 px blue border";
  const int width = number({"winfo", "width", w}), height = number({"winfo", "height", w});
  EXPECT_EQ(number({"winfo", "rootx", w}), (1280 - width) / 2);
  EXPECT_EQ(number({"winfo", "rooty", w}), (800 - height) / 2);

  EXPECT_EQ(countdown(tip), "10秒后自动关闭");
  // The limit leaves half a second of slack over the one-second tick.
  ASSERT_TRUE(pump_until([&] { return countdown(tip) == "9秒后自动关闭"; }, 1500));
  tk_->call({row(tip) + ".close", "invoke"});
  EXPECT_FALSE(tip.is_open());
  EXPECT_EQ(tk_->eval({"winfo", "exists", w}).value, "0");
  // Waits longer than one tick, so a timer that outlived the close would have fired by now.
  pump(1500);  // a tick still pending would now touch a destroyed window or close twice
  EXPECT_TRUE(app_->config_.get(cfg::SHOW_STARTUP_TIP));
  EXPECT_FALSE(std::filesystem::exists(settings_)) << "nothing changed, nothing saved";
}

TEST_F(StartupTipTest, TickingTheBoxAndUntickingItChangesNothing) {
  StartupTip tip(tk_, app_->config_);
  // Invoking the widget acts as a click without needing the pointer. The second invoke restores
  // the starting state before the tip closes, and the missing file shows that the passing tick was
  // not saved either.
  tk_->call({row(tip) + ".hide", "invoke"});
  tk_->call({row(tip) + ".hide", "invoke"});
  tk_->call({row(tip) + ".close", "invoke"});
  EXPECT_TRUE(app_->config_.get(cfg::SHOW_STARTUP_TIP));
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

TEST_F(StartupTipTest, TickedBoxAtTheEndOfTheCountDownTurnsTheTipOffAndSaves) {
  StartupTip tip(tk_, app_->config_);
  tk_->call({row(tip) + ".hide", "invoke"});
  // Together with the next wait this brackets the close: still open after 9.5 seconds, gone by
  // about 11.
  pump(9500);
  EXPECT_TRUE(tip.is_open()) << "ten seconds, not less";
  ASSERT_TRUE(pump_until([&] { return !tip.is_open(); }, 1500));
  // Checks the running program's setting first, then the one in the file, since either could
  // change without the other.
  EXPECT_FALSE(app_->config_.get(cfg::SHOW_STARTUP_TIP));
  EXPECT_FALSE(saved_tip_setting());
}

}  // namespace
}  // namespace qv
