// Hover translation from the outside: a window of English lines, Alt+1, a resting pointer, and what the screen shows.
#include "tests/gui/hover/hover_fixture.h"

namespace qv::test {
namespace {

constexpr uint32_t kTooltipRed = 0xE53935, kWhite = 0xFFFFFF, kKey = 0x010101;

// The stippled fill of a line mark, before and after its translation arrived.
int marks(const std::vector<uint32_t>& px) { return XProbe::count_colour(px, 0xE8F0FE) + XProbe::count_colour(px, 0xD4E6FC); }

const std::vector<std::string> kLines = {"Open File", "Save the current document before closing",
                                         "Export the selected pages as a portable document"};

TEST_F(HoverSession, AutoModeShowsTranslationsBesideTheLines) {
  write_settings("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  const TextWindow w = show_text_window(360, 340, kLines);
  start_app();
  key("alt+1");
  std::this_thread::sleep_for(300ms);
  move(w.x + 40, w.line_y(0));
  ASSERT_TRUE(wait_output_count("[范围模式] 翻译完成", 1, 20s)) << app_->output();

  // "Open File" is short, so its translation lands right of it over the white of the window below.
  const int tx = w.x + 110, ty = w.y, tw = w.width - 110, th = w.line_height;
  EXPECT_TRUE(wait_pixels(tx, ty, tw, th, [](const auto& px) { return XProbe::count_near(px, kTooltipRed, 40) > 15; },
                          5s))
      << app_->output();
  const auto px = probe_.grab(tx, ty, tw, th);
  EXPECT_GT(XProbe::count_colour(px, kWhite), tw * th / 2) << "the window below shows between the glyphs";
  EXPECT_EQ(XProbe::count_colour(px, kKey), 0) << "the colour key never reaches the screen";

  key("alt+1");
  EXPECT_TRUE(wait_pixels(w.x, w.y - 40, 900, w.height + 80,
                          [](const auto& p) { return XProbe::count_near(p, kTooltipRed, 40) == 0; }, 5s))
      << "switching off leaves nothing on screen";
}

TEST_F(HoverSession, HighlightModeMarksLinesAndShowsTranslationOnHover) {
  write_settings("\"RANGE_INTERACT_MODE\": \"highlight\", \"SHOW_STARTUP_TIP\": false");
  const TextWindow w = show_text_window(360, 340, kLines);
  start_app();
  key("alt+1");
  std::this_thread::sleep_for(300ms);
  move(w.x + 40, w.line_y(1));
  ASSERT_TRUE(wait_output_count("[范围模式] OCR有效", 1, 20s)) << app_->output();

  // The layer lays stippled marks over the lines.
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [](const auto& p) { return marks(p) > 100; }, 5s));
  // Moving onto the first line, inside the layer, shows that line's translation right of it.
  std::this_thread::sleep_for(1500ms);  // the eager batch translation arrives meanwhile
  move(w.x + 30, w.line_y(0));
  const int tx = w.x, ty = w.y, tw = w.width, th = w.line_height;
  EXPECT_TRUE(wait_pixels(tx, ty, tw, th, [](const auto& p) { return XProbe::count_near(p, kTooltipRed, 40) > 15; },
                          5s))
      << app_->output();

  // The layer lets the click through to the window below.
  run_capture({"xdotool", "click", "1"});
  EXPECT_TRUE(window_->wait_for_output("click " + std::to_string(w.x + 30), 5s)) << window_->output();

  // A move well away from the lines hides the layer.
  move(40, 760);
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [](const auto& p) { return marks(p) == 0; }, 5s));
  key("alt+1");
  std::this_thread::sleep_for(500ms);
  const auto after = probe_.grab(w.x - 20, w.y - 20, 900, w.height + 40);
  EXPECT_EQ(marks(after), 0);
  EXPECT_EQ(XProbe::count_near(after, kTooltipRed, 40), 0);
}

}  // namespace
}  // namespace qv::test
