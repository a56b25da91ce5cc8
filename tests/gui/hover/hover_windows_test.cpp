// The hover windows built in-process on Xvfb: what reaches the screen, and what Tk says of them.
#include <gtest/gtest.h>

#include <thread>

#include "hover/hover_overlay.h"
#include "hover/interact_layer.h"
#include "hover/stage_indicator.h"
#include "tests/support/process.h"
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

TEST_F(HoverWindows, HighlightLayerMarksLinesLetsClicksThroughAndShowsTranslations) {
  int clicks = 0;
  tk::CommandSet commands(*tk_);
  tk_->call({"bind", ".", "<ButtonPress-1>", commands.add([&] { ++clicks; })});
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  layer->show({{"Open File", 10, 10, 90, 28}, {"Save the document", 10, 40, 200, 58}}, 200, 200);
  pump(100);
  ASSERT_TRUE(layer->visible());
  EXPECT_EQ(tk_->call({"winfo", "rootx", layer->window_path()}), "208");  // smallest left - 2
  EXPECT_GT(XProbe::count_colour(screen(210, 210, 200, 50), 0xE8F0FE), 200) << "stippled marks";
  EXPECT_EQ(XProbe::count_colour(screen(190, 190, 300, 90), 0x010101), 0);

  // Hovering before the translation arrived shows the placeholder; its arrival replaces it.
  layer->on_mouse_move(220, 250);
  layer->_on_line_translated(1, "保存文档");
  pump(50);
  EXPECT_GT(XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40), 15);
  EXPECT_GT(XProbe::count_colour(screen(210, 240, 200, 20), 0xD4E6FC), 100) << "translated line turns BG_DONE";

  test::run_capture({"xdotool", "mousemove", "230", "220", "click", "1"});
  pump(200);
  EXPECT_EQ(clicks, 1) << "the layer is click-through";

  layer->on_mouse_move(600, 390);
  pump(50);
  EXPECT_EQ(XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40), 0) << "unhover hides the text";
  layer->hide();
  pump(50);
  EXPECT_FALSE(layer->visible());
  EXPECT_FALSE(layer->is_in_area(220, 250));
  EXPECT_EQ(XProbe::count_colour(screen(210, 210, 200, 50), 0xE8F0FE), 0);
}

TEST_F(HoverWindows, DotLayerPutsADotAfterEachLine) {
  auto layer = std::make_shared<InteractLayer>(LayerKind::dot, tk_, config_, *ws_);
  layer->show({{"Open File", 10, 10, 90, 30}}, 200, 200);
  pump(100);
  // The dot's centre lies 8 px right of the line, half way down.
  EXPECT_GT(XProbe::count_colour(screen(293, 215, 10, 10), 0x90CAF9), 20);
  layer->mark_truncated({0});
  pump(100);
  EXPECT_GT(XProbe::count_colour(screen(293, 215, 10, 10), 0xFF9800), 20) << "truncated dot";
}

TEST_F(HoverWindows, StageIndicatorFollowsAndFades) {
  StageIndicator indicator(tk_, config_, *ws_);
  indicator.show("ocr", 300, 300);
  pump(50);
  EXPECT_EQ(tk_->call({"winfo", "rootx", indicator.window_path()}), "316");
  EXPECT_EQ(tk_->call({"winfo", "rooty", indicator.window_path()}), "287");
  EXPECT_GT(XProbe::count_near(screen(316, 287, 26, 26), 0x2196F3, 8), 5);
  EXPECT_EQ(XProbe::count_colour(screen(316, 287, 26, 26), 0x010101), 0);
  indicator._update_position(400, 5);
  pump(20);
  EXPECT_EQ(tk_->call({"winfo", "rooty", indicator.window_path()}), "2");

  indicator.show("done", 300, 300);
  const std::string fading_window = indicator.window_path();
  pump(150);
  EXPECT_TRUE(indicator.model().fading());
  pump(400);
  EXPECT_FALSE(indicator.model().stage()) << "the fade ends hidden after 400 ms";
  EXPECT_EQ(tk_->call({"winfo", "exists", fading_window}), "0");

  config_.set(cfg::INDICATOR_MODE, "silent");
  indicator.show("ocr", 300, 300);
  EXPECT_FALSE(indicator.model().stage());
}

}  // namespace
}  // namespace qv
