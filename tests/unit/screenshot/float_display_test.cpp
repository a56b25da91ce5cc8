// Zoom, opacity, click-through and the display cycle of one float, and where its overlay texts land.
#include "screenshot/float_display.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FloatDisplay, ZoomAndOpacityStopExactlyAtTheirBounds) {
  FloatDisplay d;
  int steps = 0;
  while (d.zoom_level < FloatDisplay::kMaxZoom) {
    d.zoom_step(120);
    ++steps;
  }
  EXPECT_EQ(steps, 17);
  EXPECT_DOUBLE_EQ(d.zoom_level, 5.0);
  d.zoom_step(-120);
  EXPECT_NEAR(d.zoom_level, 5.0 / 1.1, 1e-12) << "the way back starts from the bound";

  FloatDisplay out;
  for (steps = 0; out.zoom_level > FloatDisplay::kMinZoom; ++steps) out.zoom_step(-120);
  EXPECT_EQ(steps, 13);
  EXPECT_DOUBLE_EQ(out.zoom_level, 0.3);

  FloatDisplay alpha;
  // Ten steps from 1.0 fit a step of 0.1: nine lead to 0.1, and the tenth is held at 0.05 instead
  // of reaching 0.
  for (steps = 0; alpha.float_alpha > FloatDisplay::kMinAlpha; ++steps) alpha.alpha_step(-120);
  EXPECT_EQ(steps, 10);
  EXPECT_DOUBLE_EQ(alpha.float_alpha, 0.05);
  alpha.alpha_step(-1);
  EXPECT_DOUBLE_EQ(alpha.float_alpha, 0.05);
}

// Entering the mode lowers the opacity to at most 0.5. Leaving it does not bring back the earlier
// value: an opacity of 0.5 becomes 1.0, so 0.8 returns as 1.0, while 0.3, which was never capped,
// stays as it is.
TEST(FloatDisplay, ClickThroughCapsAndRestoresOpacity) {
  struct Case {
    double before, during, after;
  } cases[] = {{0.8, 0.5, 1.0}, {1.0, 0.5, 1.0}, {0.5, 0.5, 1.0}, {0.3, 0.3, 0.3}};
  for (const auto& c : cases) {
    FloatDisplay d;
    d.float_alpha = c.before;
    d.begin_click_through();
    EXPECT_TRUE(d.penetrate_mode);
    EXPECT_DOUBLE_EQ(d.float_alpha, c.during) << c.before;
    d.end_click_through();
    EXPECT_FALSE(d.penetrate_mode);
    EXPECT_DOUBLE_EQ(d.float_alpha, c.after) << c.before;
  }
  // The product with 255 is rounded down: 0.5 gives 127.5 and so 127, 0.05 gives 12.75 and so 12.
  // The result is kept at 1 or more, since 0.001 would otherwise give 0.
  struct Byte {
    double alpha;
    int byte;
  } bytes[] = {{0.5, 127}, {0.05, 12}, {1.0, 255}, {0.001, 1}};
  for (const auto& b : bytes) EXPECT_EQ(alpha_byte(b.alpha), b.byte) << b.alpha;
}

TEST(FloatDisplay, DisplayCycleRunsRecognitionTranslationPlain) {
  const OverlayText t{"译", 0, 0, 10, 10, 10};
  enum Shown { plain, trans, ocr, both };
  auto shown = [](const FloatDisplay& d) {
    return d.translation_shown() && d.recognition_shown() ? both
           : d.recognition_shown()                        ? ocr
           : d.translation_shown()                        ? trans
                                                          : plain;
  };
  // With no results of either kind there is nothing to cycle through, and cycle_view reports that
  // by returning false.
  FloatDisplay none;
  EXPECT_FALSE(none.cycle_view());

  FloatDisplay d;
  d.translate_results = {t};
  d.ocr_overlay_results = {t};
  d.show_ocr_overlay = true;  // after a recognize action both show
  // The state with both overlays is only a starting point: the first step leaves it for the
  // translation alone, and the cycle of three never comes back to it.
  const Shown expected[] = {trans, plain, ocr, trans, plain, ocr};
  for (Shown e : expected) {
    ASSERT_TRUE(d.cycle_view());
    EXPECT_EQ(shown(d), e);
  }

  // Without recognition results that stage is skipped, so the steps alternate between plain and
  // translation. The first one hides the translation, which is shown from the start.
  FloatDisplay only;
  only.translate_results = {t};
  for (Shown e : {plain, trans, plain}) {
    only.cycle_view();
    EXPECT_EQ(shown(only), e);
  }
}

// The first argument of add_translation identifies the run. Texts with the same number accumulate,
// and the first text with a different number clears the earlier ones.
TEST(FloatDisplay, ANewTranslateActionReplacesTheEarlierResults) {
  FloatDisplay d;
  d.add_translation(1, {"一", 0, 0, 1, 1, 9});
  d.add_translation(1, {"二", 0, 9, 1, 1, 9});
  EXPECT_EQ(d.translate_results.size(), 2u);
  d.add_translation(2, {"壹", 0, 0, 1, 1, 9});
  ASSERT_EQ(d.translate_results.size(), 1u);
  EXPECT_EQ(d.translate_results[0].text, "壹");

  // The cycle hid the overlay: a new action shows it again; within a run the user's choice holds.
  d.cycle_view();
  ASSERT_FALSE(d.translation_shown());
  d.add_translation(3, {"甲", 0, 0, 1, 1, 9});
  EXPECT_TRUE(d.translation_shown());
  d.cycle_view();
  d.add_translation(3, {"乙", 0, 9, 1, 1, 9});
  EXPECT_FALSE(d.translation_shown());
}

// Expected boxes are in the zoomed image's own coordinates, as left, top, right and bottom. With
// the image at (-4000, -100), the 1280 x 800 screen shows x from 4000 to 5280 and y from 100 to
// 900. If even that part exceeds the cap, the width stays and rows are dropped: 100,000 / 1280 =
// 78.1, so 78 rows.
TEST(FloatDisplay, LargeZoomedImagesAreDrawnOnlyWhereTheScreenShowsThem) {
  struct Case {
    const char* what;
    int nw, nh, at_x, at_y;
    long cap;
    CanvasBox expected;
  } cases[] = {
      {"under the cap: all of it, on screen or not", 3000, 2000, 300, 200, kMaxDrawnPixels, {0, 0, 3000, 2000}},
      {"exactly the cap", 8000, 5000, 0, 0, 40'000'000, {0, 0, 8000, 5000}},
      {"a 4K region at zoom 1, dragged half off the screen", 3840, 2160, -1920, 0, kMaxDrawnPixels,
       {1920, 0, 3200, 800}},
      {"over the cap: the screen's part", 8500, 5000, 300, 200, kMaxDrawnPixels, {0, 0, 980, 600}},
      {"moved left and up off the screen", 8500, 5000, -4000, -100, kMaxDrawnPixels, {4000, 100, 5280, 900}},
      {"nothing on the screen", 8500, 5000, 1280, 0, kMaxDrawnPixels, {}},
      {"a view larger than the cap is cut", 2000, 2000, 0, 0, 100'000, {0, 0, 1280, 78}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawn_part(c.nw, c.nh, c.at_x, c.at_y, 1280, 800, c.cap), c.expected) << c.what;
}

TEST(FloatDisplay, OverlayBoxesScaleAndRecognitionBoxesClip) {
  const OverlayText t{"x", 10, 20, 30, 15, 10};
  EXPECT_EQ(translation_box(t, 1.5), (CanvasBox{14, 29, 61, 54})) << "rounded outwards, a pixel beyond";
  EXPECT_EQ(translation_box(t, 1.0), (CanvasBox{10, 20, 40, 35})) << "unzoomed, the text's own box";
  EXPECT_EQ(zoomed_font(10, 0.3), 4);
  EXPECT_EQ(zoomed_font(10, 1.1), 11);
  EXPECT_EQ(recognition_box({"x", -5, 90, 30, 20, 10}, 1.0, 100, 100), (CanvasBox{0, 90, 25, 100}));
  EXPECT_FALSE(recognition_box({"x", 100, 10, 30, 20, 10}, 1.0, 100, 100));
  EXPECT_EQ(centred_text_top({0, 10, 50, 20}, 15), 7) << "a text taller than its box rounds down";
  EXPECT_EQ(centred_text_top({0, 10, 50, 30}, 15), 12);
}

}  // namespace
}  // namespace qv
