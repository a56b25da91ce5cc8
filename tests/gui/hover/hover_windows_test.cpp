// The hover windows built in-process on Xvfb: what reaches the screen, and what Tk says of them.
#include <gtest/gtest.h>

#include <thread>

#include "hover/hover_overlay.h"
#include "hover/interact_layer.h"
#include "hover/stage_indicator.h"
#include "tests/support/x11_probe.h"

namespace qv {
namespace {

using test::XProbe;

class HoverWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("hover_windows_tests", &error);
    ASSERT_TRUE(tk_) << error;
    ws_ = platform::make_window_system();
    // A white backdrop stands for the application whose text is translated.
    tk_->call({"wm", "overrideredirect", ".", 1});
    tk_->call({"wm", "geometry", ".", "800x400+100+100"});
    tk_->call({".", "configure", "-background", "#FFFFFF"});
    pump(200);
  }
  void TearDown() override { tk_.reset(); }
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<uint32_t> screen(int x, int y, int w, int h) { return probe_.grab(x, y, w, h); }

  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<platform::WindowSystem> ws_;
  Config config_{"/nonexistent/settings.json"};
  XProbe probe_;
};

TEST_F(HoverWindows, ResultWindowShowsOnlyItsText) {
  HoverOverlay overlay(tk_, config_, *ws_);
  overlay.add_line("保存当前文档", 10, 10, 200, 30, 150, 150);
  pump(100);
  ASSERT_TRUE(overlay.visible());
  EXPECT_EQ(tk_->call({"winfo", "rootx", overlay.window_path()}), "356");  // line right + 6
  const auto px = screen(340, 150, 300, 60);
  EXPECT_GT(XProbe::count_near(px, 0xE53935, 40), 15);
  EXPECT_EQ(XProbe::count_colour(px, 0x010101), 0);
  EXPECT_GT(XProbe::count_colour(px, 0xFFFFFF), 300 * 60 / 2);
  overlay.hide();
  pump(50);
  EXPECT_FALSE(overlay.visible());
  EXPECT_EQ(XProbe::count_near(screen(340, 150, 300, 60), 0xE53935, 40), 0);
}

}  // namespace
}  // namespace qv
