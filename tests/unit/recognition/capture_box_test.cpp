#include <gtest/gtest.h>

#include "recognition/capture_around_mouse.h"

namespace qv {
namespace {

TEST(CaptureBox, ShiftsAtLeftAndTopCutsAtRightAndBottom) {
  struct Case {
    int x, y;
    CaptureBox expected;
  };
  // The default 400x300 box widened by 120 px on a 1280x720 screen.
  const Case cases[] = {
      {640, 360, {320, 210, 640, 300, 120, 120}},  // room on every side
      {250, 360, {0, 210, 640, 300, 50, 190}},     // left widening partly off screen: the rest goes right
      {100, 50, {0, 0, 640, 300, 0, 240}},         // box shifted to the corner, full size
      {1000, 700, {680, 550, 600, 170, 120, 80}},  // cut at the right and bottom edges
      {1200, 360, {880, 210, 400, 300, 120, -120}},  // right edge cuts into the box itself
      {1279, 719, {959, 569, 321, 151, 120, -199}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "point " << c.x << "," << c.y);
    EXPECT_EQ(plan_capture_box(c.x, c.y, 400, 300, 120, 1280, 720), c.expected);
  }
}

}  // namespace
}  // namespace qv
