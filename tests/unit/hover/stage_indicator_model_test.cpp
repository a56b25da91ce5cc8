/*
 * Drives a small progress indicator through its states and checks the dots it would draw. show()
 * takes the stage, the drawing style, whether a window is still up and the pointer position, and
 * answers with what the caller has to do next. animation_tick() then advances the phase, or
 * fade_tick() lowers the strength once start_fade() has been called, and frame() turns both into
 * dot positions and colours. hide() clears the stage, after which frame() has nothing to draw.
 */
#include "hover/stage_indicator_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using Model = StageIndicatorModel;
using Action = StageIndicatorModel::ShowAction;

// The indicator is 26 px square and starts 16 px right of the pointer and 13 px above it. At x =
// 1233 the sum 1233 + 47 is exactly 1280 and still fits; one pixel further it flips to the left,
// to 1234 - 6 - 26 = 1202. Only the top is clamped.
TEST(StageIndicatorPlacement, BesideThePointerOrLeftOfItNearTheEdge) {
  struct Case {
    const char* name;
    int x, y;
    Point want;
  };
  const Case cases[] = {
      {"right of the pointer, centred on it", 100, 100, {116, 87}},
      {"last position that fits on the right", 1233, 100, {1249, 87}},
      {"x + 47 past the edge: left, 6 px gap", 1234, 100, {1202, 87}},
      {"near the top: held at y = 2", 1234, 14, {1202, 2}},
      {"y 15 gives exactly 2", 100, 15, {116, 2}},
      {"no limit at the bottom", 100, 799, {116, 786}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Model::place(c.x, c.y, 1280), c.want) << c.name;
  }
}

// Blending mixes each channel with the key colour's value of 1 and cuts the result. For #2196F3 at
// 0.3875 the red channel is 33 * 0.3875 + 0.6125 = 13.4, so 0D. An unknown stage name gets grey.
TEST(StageIndicatorColours, StagesAndTheBlendTowardsTheKey) {
  EXPECT_EQ(Model::stage_color("ocr"), "#2196F3");
  EXPECT_EQ(Model::stage_color("translate"), "#FF69B4");
  EXPECT_EQ(Model::stage_color("done"), "#4CAF50");
  EXPECT_EQ(Model::stage_color("thinking"), "#999999");
  struct Case {
    const char* color;
    double f;
    const char* want;
  };
  const Case cases[] = {
      {"#2196F3", 1.0, "#2196F3"},
      {"#2196F3", 0.3875, "#0D3A5E"},  // the dimmest spinner dot at full strength
      {"#2196F3", 0.0, "#010101"},     // faded out: the key colour itself
      {"#FF69B4", 0.5, "#80355A"},     // channels truncated, not rounded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Model::blend(c.color, c.f), c.want) << c.color << " " << c.f;
  }
}

// Eight dots lie on a circle of radius 9 round (13, 13), the first one pointing right at full
// colour and the last one dimmest. y grows downwards, so increasing angles run clockwise.
TEST(StageIndicatorFrames, SpinnerRingRunsClockwiseAndDims) {
  Model m;
  m.show("ocr", "spinner", false, 0, 0);
  auto dots = m.frame("spinner");
  ASSERT_EQ(dots.size(), 8u);
  EXPECT_DOUBLE_EQ(dots[0].cx, 22);
  EXPECT_DOUBLE_EQ(dots[0].cy, 13);
  EXPECT_NEAR(dots[2].cx, 13, 1e-9);
  EXPECT_DOUBLE_EQ(dots[2].cy, 22);  // a quarter turn on is below the centre
  EXPECT_DOUBLE_EQ(dots[0].r, 2.8);
  EXPECT_EQ(dots[0].color, "#2196F3");
  EXPECT_EQ(dots[7].color, "#0D3A5E");

  ASSERT_TRUE(m.animation_tick());
  // One tick turns the ring by 45 degrees, exactly one dot spacing. Any style name other than
  // "dots" is drawn as the spinner.
  dots = m.frame("anything but dots");
  EXPECT_NEAR(dots[0].cx, 13 + 9 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(dots[0].cy, 13 + 9 * std::sin(M_PI / 4), 1e-9);
}

TEST(StageIndicatorFrames, MiddleDotBobsOnceEveryFourTicks) {
  Model m;
  m.show("translate", "dots", false, 0, 0);
  // The middle dot swings 2 px round y = 13 and goes a quarter of its cycle per tick. The fifth
  // value repeats the first to show that the cycle closes.
  const double want[] = {13, 15, 13, 11, 13};
  for (double y : want) {
    const auto dots = m.frame("dots");
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_DOUBLE_EQ(dots[0].cx, 7);
    EXPECT_DOUBLE_EQ(dots[2].cx, 19);
    EXPECT_NEAR(dots[1].cy, y, 1e-9);
    EXPECT_EQ(dots[1].color, "#FF69B4");
    m.animation_tick();
  }
}

TEST(StageIndicatorState, ShowRedrawAnimateFadeHide) {
  Model m;
  EXPECT_EQ(m.show("ocr", "spinner", false, 10, 20), Action::animate);
  EXPECT_TRUE(m.follows_pointer());
  m.animation_tick();
  // Same stage with the window still up: only the position changes. Passing false for the window,
  // or naming another stage, asks for a fresh start, and the change of stage also resets the
  // angle.
  EXPECT_EQ(m.show("ocr", "spinner", true, 30, 40), Action::redraw);
  EXPECT_EQ(m.mouse(), (Point{30, 40}));
  EXPECT_DOUBLE_EQ(m.angle(), M_PI / 4) << "the same stage keeps its phase";
  EXPECT_EQ(m.show("ocr", "spinner", false, 30, 40), Action::animate) << "the window was gone";
  EXPECT_EQ(m.show("translate", "dots", true, 30, 40), Action::animate);
  EXPECT_DOUBLE_EQ(m.angle(), 0);

  // A finished stage stays where it is shown, so it stops following the pointer.
  EXPECT_EQ(m.show("done", "spinner", true, 50, 60), Action::fade);
  EXPECT_FALSE(m.follows_pointer());
  m.start_fade();
  EXPECT_FALSE(m.animation_tick()) << "a fade stops the animation";
  // Each step takes a sixth off the strength, so three steps leave 0.5.
  for (int step = 1; step <= 3; ++step) {
    EXPECT_FALSE(m.fade_tick());
    EXPECT_NEAR(m.fade_alpha(), 1 - step / 6.0, 1e-12);
  }
  // "done" again while fading: one frame at full strength, and the fade goes on from its step.
  EXPECT_EQ(m.show("done", "spinner", true, 55, 65), Action::redraw);
  EXPECT_DOUBLE_EQ(m.fade_alpha(), 1.0);
  EXPECT_EQ(m.frame("spinner")[0].color, "#4CAF50");
  // This is the fourth step, giving 1 - 4 / 6 = 2 / 6. Restarting the count at the repeated "done"
  // would give 5 / 6 here and let repeated calls keep the indicator up.
  EXPECT_FALSE(m.fade_tick());
  EXPECT_NEAR(m.fade_alpha(), 2 / 6.0, 1e-12);
  EXPECT_FALSE(m.fade_tick());
  EXPECT_TRUE(m.fade_tick()) << "the sixth step hides";
  EXPECT_DOUBLE_EQ(m.fade_alpha(), 0);
  EXPECT_EQ(m.frame("spinner")[0].color, "#010101");

  m.hide();
  EXPECT_FALSE(m.stage());
  EXPECT_TRUE(m.frame("spinner").empty());
  EXPECT_EQ(m.show("ocr", "spinner", false, 0, 0), Action::animate);
  // The "silent" style drops the stage even though a window is up, so the caller has to take that
  // window down.
  EXPECT_EQ(m.show("ocr", "silent", true, 0, 0), Action::hide);
  EXPECT_FALSE(m.stage());
  EXPECT_EQ(m.show("whatever", "spinner", false, 0, 0), Action::animate);
  EXPECT_EQ(m.frame("spinner")[0].color, "#999999");
}

}  // namespace
}  // namespace qv
