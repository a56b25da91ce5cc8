#include "panel/mini_bar_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

using M = MiniBarModel;
using Side = MiniBarSide;

TEST(MiniBarGeometry, CollapsedUntilOnePercentThenFullWidthWithCentresMovingApart) {
  struct Case {
    double p;
    int width;
    double left, right;
  };
  // Both centres sit 23 * p away from the middle at 44, so p = 0.5 gives 44 - 11.5 = 32.5 and 44 +
  // 11.5 = 55.5.
  const Case cases[] = {
      {0.0, 42, 0, 0},
      {0.009, 42, 0, 0},
      {0.01, 88, 43.77, 44.23},  // the window jumps to its full width at once
      {0.5, 88, 32.5, 55.5},
      {1.0, 88, 21, 67},  // the left circle sits exactly where the collapsed one was
  };
  for (const auto& c : cases) {
    const auto f = M::frame(c.p, false, std::nullopt);
    EXPECT_EQ(f.width, c.width) << c.p;
    EXPECT_EQ(f.height, 42) << c.p;
    EXPECT_EQ(f.logo, c.width == 42) << c.p;
    if (c.width == 42) {
      EXPECT_TRUE(f.circles.empty());
      continue;
    }
    ASSERT_EQ(f.circles.size(), 2u);
    EXPECT_NEAR(f.circles[0].cx, c.left, 1e-9) << c.p;
    EXPECT_NEAR(f.circles[1].cx, c.right, 1e-9) << c.p;
    EXPECT_EQ(f.circles[0].cy, 21);
    EXPECT_EQ(f.circles[0].r, 20);
  }
  const auto open = M::frame(1.0, false, std::nullopt);
  EXPECT_EQ(open.circles[1].cx - open.circles[0].cx - 2 * M::_R, M::_GAP);
}

TEST(MiniBarColours, SwitchShowsTheStateAndBothCirclesDarkenUnderThePointer) {
  struct Case {
    bool enabled;
    std::optional<Side> hover;
    const char* left;
    const char* right;
  };
  // Hover changes only the circle under the pointer, and the switch changes only the left one.
  const Case cases[] = {
      {false, std::nullopt, "#6366f1", "#8b5cf6"},
      {false, Side::left, "#4338ca", "#8b5cf6"},
      {true, std::nullopt, "#22c55e", "#8b5cf6"},
      {true, Side::left, "#16a34a", "#8b5cf6"},
      {true, Side::right, "#22c55e", "#6d28d9"},
  };
  for (const auto& c : cases) {
    const auto f = M::frame(1.0, c.enabled, c.hover);
    EXPECT_EQ(f.circles[0].colour, c.left);
    EXPECT_EQ(f.circles[1].colour, c.right);
    EXPECT_EQ(f.circles[0].icon, MiniBarIcon::toggle);
    EXPECT_EQ(f.circles[0].on, c.enabled);
    EXPECT_EQ(f.circles[1].icon, MiniBarIcon::camera);
  }
}

TEST(MiniBarPointer, CirclesAreHitByDistanceAndTheGapAndCornersByNothing) {
  struct Case {
    double x, y;
    std::optional<Side> want;
  };
  // The centres are at 21 and 67 with radius 20. The point (2, 2) is about 26.9 from the left
  // centre and 41.5 is 20.5 away, so both miss, while 41 is exactly 20 away and hits.
  const Case cases[] = {
      {21, 21, Side::left},  {1, 21, Side::left},   {41, 21, Side::left},  // on the rim counts
      {67, 21, Side::right}, {87, 21, Side::right}, {67, 1, Side::right},
      {44, 21, std::nullopt},  // the 6 px gap
      {2, 2, std::nullopt},    // a corner outside the circle
      {41.5, 21, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(M::side_at(c.x, c.y, 88, 42), c.want) << c.x << "," << c.y;
}

TEST(MiniBarPointer, ReleaseActions) {
  struct Case {
    bool dragging;
    double held;
    bool expanded;
    std::optional<Side> side;
    MiniBarAction want;
  };
  // The time limit is exclusive: 0.49 still clicks and 0.5 does not. Until the bar is expanded the
  // side is ignored, so even the right one switches.
  const Case cases[] = {
      {false, 0.1, false, std::nullopt, MiniBarAction::toggle},  // collapsed or opening: anywhere switches
      {false, 0.1, false, Side::right, MiniBarAction::toggle},
      {false, 0.1, true, Side::left, MiniBarAction::toggle},
      {false, 0.1, true, Side::right, MiniBarAction::screenshot},
      {false, 0.1, true, std::nullopt, MiniBarAction::none},  // gap or corner
      {true, 0.1, false, std::nullopt, MiniBarAction::none},   // a drag never clicks
      {false, 0.5, false, std::nullopt, MiniBarAction::none},  // held too long
      {false, 0.49, true, Side::right, MiniBarAction::screenshot},
  };
  for (const auto& c : cases)
    EXPECT_EQ(M::release_action(c.dragging, c.held, c.expanded, c.side), c.want)
        << c.dragging << " " << c.held << " " << c.expanded;

  struct Drag {
    int dx, dy;
    bool drag;
  };
  // Each axis is measured by itself: (4, 4) is about 5.7 long yet no drag, while 5 along one axis
  // is enough.
  for (const auto& d : {Drag{4, 4, false}, Drag{-4, 4, false}, Drag{5, 0, true}, Drag{0, -5, true}})
    EXPECT_EQ(M::is_drag(d.dx, d.dy), d.drag) << d.dx << "," << d.dy;
}

// Runs an animation to its end as the window's timers do; the progress of every drawn frame.
template <class Step>
std::vector<double> run(M& model, Step step) {
  std::vector<double> frames;
  for (int i = 0;; ++i) {
    const bool more = step(model, i);
    // Recorded after the step and before the exit test, so the frame of the last step is included.
    frames.push_back(model.progress());
    if (!more) break;
  }
  return frames;
}

TEST(MiniBarAnimation, TenFramesEachWayAndCrossingsIgnoredWhileItRuns) {
  M model;
  ASSERT_TRUE(model.on_enter());
  EXPECT_FALSE(model.on_leave()) << "collapsed and still: nothing to close";

  std::vector<double> opening;
  // Written out instead of calling run() because the checks at step 3 must happen in
  // mid-animation, at progress 0.375.
  for (int i = 0;; ++i) {
    const bool more = model.expand_step(i);
    opening.push_back(model.progress());
    if (i == 3) {
      EXPECT_TRUE(model.animating());
      EXPECT_FALSE(model.on_enter());
      EXPECT_FALSE(model.on_leave()) << "a leave while opening is ignored";
      EXPECT_FALSE(model.expanded());
    }
    if (!more) break;
  }
  // Progress is i / 8 capped at 1, so step 8 reaches the end but still asks for another and step 9
  // finishes. Eighths are exact in binary, which allows comparing with ==.
  const std::vector<double> want_open = {0, .125, .25, .375, .5, .625, .75, .875, 1, 1};
  EXPECT_EQ(opening, want_open);
  EXPECT_TRUE(model.expanded());
  EXPECT_FALSE(model.animating());
  EXPECT_FALSE(model.on_enter()) << "already open";

  EXPECT_TRUE(model.set_hover(Side::right));
  EXPECT_FALSE(model.set_hover(Side::right)) << "same side: no redraw";
  ASSERT_TRUE(model.on_leave());
  // Leaving clears the hover at once, before the first collapse step.
  EXPECT_EQ(model.hover(), std::nullopt);
  const auto closing = run(model, [](M& m, int i) { return m.collapse_step(i); });
  const std::vector<double> want_close = {1, .875, .75, .625, .5, .375, .25, .125, 0, 0};
  EXPECT_EQ(closing, want_close);
  EXPECT_FALSE(model.expanded());
  EXPECT_TRUE(M::frame(closing[8], true, std::nullopt).logo) << "the last two frames look collapsed";
  EXPECT_TRUE(M::frame(opening[0], true, std::nullopt).logo) << "so does the first frame of opening";
}

TEST(MiniBarPointer, TheInputRegionIsTheDiscsWholeLensIncluded) {
  auto inside = [](const std::vector<Rect>& region, int x, int y) {
    return std::any_of(region.begin(), region.end(), [&](const Rect& r) { return r.contains({x, y}); });
  };
  for (double progress : {0.0, 0.3, 1.0}) {
    const auto frame = M::frame(progress, false, std::nullopt);
    const auto region = M::input_region(frame);
    const auto discs = M::discs(frame);
    ASSERT_EQ(discs.size(), progress == 0.0 ? 1u : 2u);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const bool in_disc = std::any_of(discs.begin(), discs.end(), [&](const MiniBarCircle& c) {
          return (x + 0.5 - c.cx) * (x + 0.5 - c.cx) + (y + 0.5 - c.cy) * (y + 0.5 - c.cy) <= c.r * c.r;
        });
        ASSERT_EQ(inside(region, x, y), in_disc) << progress << " at " << x << "," << y;
      }
    for (size_t i = 0; i < region.size(); ++i) {
      EXPECT_EQ(region[i].height, 1);
      if (i > 0 && region[i].top == region[i - 1].top) EXPECT_GT(region[i].left, region[i - 1].right()) << progress;
      if (i > 0) EXPECT_GE(region[i].top, region[i - 1].top);
    }
  }
  // The open bar: both centres (the camera's lens among them) and the circle's upper part, not the gap or corners.
  const auto open = M::input_region(M::frame(1.0, false, std::nullopt));
  struct Point2 {
    int x, y;
    bool in;
  };
  for (const auto& p : {Point2{21, 21, true}, Point2{67, 22, true}, Point2{67, 4, true}, Point2{44, 21, false},
                        Point2{0, 0, false}, Point2{87, 41, false}, Point2{67, 0, false}})
    EXPECT_EQ(inside(open, p.x, p.y), p.in) << p.x << "," << p.y;
}

TEST(MiniBarHint, GoesBelowTheBarOrAboveItAtTheMonitorsBottomAndStaysOnTheMonitor) {
  const Rect screen{0, 0, 1280, 800}, right{1280, 0, 1024, 800};
  constexpr int kW = 180, kH = 36;
  struct Case {
    Rect bar, monitor;
    Point want;
  };
  const Case cases[] = {
      {{200, 150, 42, 42}, screen, {131, 200}},                 // centred under the circle, 8 px below
      {{0, 0, 42, 42}, screen, {0, 50}},                        // top left: pushed right onto the monitor
      {{0, 758, 42, 42}, screen, {0, 714}},                     // bottom left: above the bar
      {{1238, 758, 42, 42}, screen, {1100, 714}},               // bottom right
      {{2245, 758, 42, 42}, right, {2304 - kW, 714}},           // the right monitor of two
      {{2245, 758, 88, 42}, right, {2304 - kW, 714}},           // the bar open
      {{1280 + 400, 100, 42, 42}, right, {1280 + 400 + 21 - 90, 150}},
  };
  for (const auto& c : cases) {
    const Rect hint = M::hint_rect(c.bar, kW, kH, c.monitor);
    EXPECT_EQ((Point{hint.left, hint.top}), c.want) << c.bar.left << "," << c.bar.top;
    EXPECT_EQ(hint.width, kW);
    EXPECT_EQ(intersection(hint, c.monitor), hint) << "on the monitor";
    EXPECT_FALSE(intersection(hint, c.bar)) << "clear of the bar";
  }
}

}  // namespace
}  // namespace qv
