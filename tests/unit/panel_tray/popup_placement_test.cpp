// Placing windows on a desktop of several monitors.
#include "panel/popup_placement.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using platform::Monitor;

// Two monitors side by side, the right one primary, and a third above the left one.
const std::vector<Monitor> kDesk = {
    {{0, 0, 1280, 800}, false}, {{1280, 0, 1920, 1080}, true}, {{0, -768, 1024, 768}, false}};

TEST(PopupPlacement, CentresOnThePrimaryMonitorAndKeepsWindowsOnTheirs) {
  EXPECT_EQ(primary_monitor(kDesk), (Rect{1280, 0, 1920, 1080}));
  // Without a primary monitor the first in the list is used.
  EXPECT_EQ(primary_monitor({{{5, 5, 100, 100}, false}, {{200, 0, 50, 50}, false}}), (Rect{5, 5, 100, 100}));
  EXPECT_EQ(primary_monitor({}), Rect{});
  EXPECT_EQ(centred_on_primary(kDesk, 380, 540), (Point{1280 + 770, 270}));
  EXPECT_EQ(centred_on(Rect{0, 0, 1279, 800}, 380, 541), (Point{449, 129})) << "halves round down";
  // (300 - 381) / 2 is -40.5 and must become -41; plain integer division would cut it to -40.
  EXPECT_EQ(centred_on(Rect{0, 0, 300, 400}, 381, 540), (Point{-41, -70})) << "also below zero";
  EXPECT_EQ(centred_on_primary({{{0, 0, 300, 400}, true}}, 380, 540), (Point{0, 0})) << "too large: its corner shows";

  struct Case {
    Point p;
    Rect monitor;
  };
  // Right edges are exclusive, so x = 1280 is already on the second monitor. The point (1200, -5)
  // lies on none of the three: it is 5 px above the first but 177 px to the right of the upper
  // one.
  const Case at[] = {
      {{10, 10}, {0, 0, 1280, 800}},        {{1280, 5}, {1280, 0, 1920, 1080}},
      {{100, -1}, {0, -768, 1024, 768}},    {{1200, -5}, {0, 0, 1280, 800}},  // nearest: just below
      {{5000, 500}, {1280, 0, 1920, 1080}},
  };
  for (const auto& c : at) EXPECT_EQ(monitor_at(kDesk, c.p), c.monitor) << c.p.x << "," << c.p.y;
  // Between two monitors apart, the nearer one, measured to its last pixel.
  const std::vector<platform::Monitor> apart = {{{0, 0, 100, 100}, false}, {{300, 0, 100, 100}, false}};
  // The left monitor's last pixel is x = 99, so 199 is 100 from it and 101 from the right one; at
  // 200 the distances swap.
  const Case between[] = {{{150, 50}, {0, 0, 100, 100}}, {{250, 50}, {300, 0, 100, 100}},
                          {{199, 50}, {0, 0, 100, 100}}, {{200, 50}, {300, 0, 100, 100}},
                          {{350, 150}, {300, 0, 100, 100}}, {{50, -150}, {0, 0, 100, 100}}};
  for (const auto& c : between) EXPECT_EQ(monitor_at(apart, c.p), c.monitor) << c.p.x << "," << c.p.y;

  struct Keep {
    Rect box;
    Point want;
  };
  const Rect m{0, 0, 1280, 800};
  // A box is pushed back by its overhang: 1200 + 200 passes 1280 by 120, giving 1080. One larger
  // than the monitor is aligned to its top left corner and still sticks out at the right and
  // bottom.
  const Keep keeps[] = {
      {{-60, 50, 200, 40}, {0, 50}},     {{1200, 790, 200, 40}, {1080, 760}},
      {{10, 20, 200, 40}, {10, 20}},     {{-5, -5, 2000, 900}, {0, 0}},
  };
  for (const auto& k : keeps) EXPECT_EQ(kept_on(k.box, m), k.want) << k.box.left << "," << k.box.top;
}

TEST(PopupPlacement, ATallWindowIsCutToTheWorkAreaWithItsFrame) {
  const FrameEdges openbox{1, 20, 1, 4}, none{};
  const Rect full{0, 0, 1280, 800};
  struct Case {
    std::vector<Monitor> monitors;
    FrameEdges frame;
    Rect want;
  };
  const Case cases[] = {
      {{{full, true}}, none, {450, 130, 380, 540}},      // room enough: centred as before
      {{{full, true}}, openbox, {450, 130, 380, 540}},   // the frame fits too
      {{{{0, 0, 1024, 480}, true}}, openbox, {322, 0, 380, 456}},
      {{{{0, 0, 1024, 480}, true}}, none, {322, 0, 380, 480}},
      // A panel takes the top 30 px: the frame starts below it.
      {{{{0, 0, 1024, 480}, true, {0, 30, 1024, 450}}}, openbox, {322, 30, 380, 426}},
      // The work area of the primary monitor counts, not the other's.
      {{{{0, 0, 1280, 800}, false}, {{1280, 0, 1024, 480}, true}}, none, {1280 + 322, 0, 380, 480}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitted_on_primary(c.monitors, 380, 540, c.frame), c.want) << c.want.left << "," << c.want.height;
}

}  // namespace
}  // namespace qv
