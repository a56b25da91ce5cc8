// Screenshot translation and range mark from the outside: Alt+2 / Alt+3, a dragged region, and what the screen shows.
#include "tests/gui/hover/hover_fixture.h"

namespace qv::test {
namespace {

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

class ScreenshotSession : public HoverSession {};

TEST_F(ScreenshotSession, DraggedRegionBecomesAFloatThatTranslatesAndCloses) {
  const TextWindow w = start_over_lines("\"SHOW_STARTUP_TIP\": false");
  const auto before = probe_.grab(w.x, w.y, w.width, w.height);

  key("alt+2", 800ms);
  EXPECT_GT(differing(before, probe_.grab(w.x, w.y, w.width, w.height)), w.width * w.height / 2)
      << "the frozen screen is shown dimmed";
  sweep(w.x - 8, w.y - 8, w.x + w.width + 8, w.y + w.height + 8);
  std::this_thread::sleep_for(800ms);
  // The float comes with the shared annotation toolbar under it.
  EXPECT_TRUE(probe_.wait_for_window("qv_annot_toolbar1", 3000));
  // The float pins the region as it was: the lines look as before.
  EXPECT_LT(differing(before, probe_.grab(w.x, w.y, w.width, w.height)), w.width * w.height / 20);

  key("alt+f");
  ASSERT_TRUE(wait_output_count("[截图翻译-普通] 翻译完成", 1, 20s)) << app_->output();
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [&](const auto& px) { return differing(before, px) > 500; }, 5s))
      << "translations are drawn over the lines";

  key("Escape");
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [&](const auto& px) { return differing(before, px) < 20; }, 5s))
      << "Esc closes the float";
}

TEST_F(ScreenshotSession, RangeMarkMarksTheRegionsLines) {
  const TextWindow w = start_over_lines("\"SHOW_STARTUP_TIP\": false");
  key("alt+3", 800ms);
  sweep(w.x - 8, w.y - 8, w.x + w.width + 8, w.y + w.height + 8);
  ASSERT_TRUE(wait_output_count("[范围标记] OCR有效", 1, 20s)) << app_->output();
  auto marks = [](const std::vector<uint32_t>& px) {
    return XProbe::count_colour(px, 0xE8F0FE) + XProbe::count_colour(px, 0xD4E6FC);
  };
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height, [&](const auto& px) { return marks(px) > 100; }, 5s));
  // Range mark works with hover translation off; Esc hides its layers.
  key("Escape");
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height, [&](const auto& px) { return marks(px) == 0; }, 5s));
}

}  // namespace
}  // namespace qv::test
