// Where a float's hints and its delete dialog go: near the float and always inside the work area.
#include <gtest/gtest.h>

#include "screenshot/float_placement.h"

namespace qv {
namespace {

// The usual place is centred and 4 px above: x = 300 + (200 - 100) / 2 = 350, y = 200 - 20 - 4 =
// 176. Below the float it is 10 + 100 + 4 = 114. A hint of 301 px over a float of 100 px shifts by
// -100.5, rounded down to -101, hence 199.
TEST(FloatPlacement, HintsStandAboveTheFloatOrBelowItAndStayOnTheWorkArea) {
  const Rect work{0, 0, 1280, 770};
  struct Case {
    const char* what;
    Rect float_rect;
    int w, h;
    Point expected;
  } cases[] = {
      {"centred above, 4 px clear", {300, 200, 200, 100}, 100, 20, {350, 176}},
      {"odd difference rounds down", {300, 200, 201, 100}, 100, 20, {350, 176}},
      {"wider than the float: rounds down, not towards zero", {300, 200, 100, 100}, 301, 20, {199, 176}},
      {"no room above: below", {300, 10, 200, 100}, 100, 20, {350, 114}},
      {"at the left edge", {0, 200, 100, 100}, 500, 20, {0, 176}},
      {"at the right edge", {1200, 200, 80, 100}, 500, 20, {780, 176}},
      {"a float filling the height: inside at the top", {0, 0, 300, 770}, 100, 20, {100, 0}},
      {"a float off the bottom", {300, 760, 200, 100}, 100, 20, {350, 736}},
  };
  for (const Case& c : cases) {
    const Rect r = hint_rect(c.float_rect, c.w, c.h, work);
    EXPECT_EQ((Point{r.left, r.top}), c.expected) << c.what;
    EXPECT_EQ(r.width, c.w);
  }
}

TEST(FloatPlacement, TheDeleteDialogCentresOnTheFloatWithinTheWorkArea) {
  const Rect work{0, 0, 1280, 770};
  EXPECT_EQ(dialog_rect({200, 200, 300, 120}, 300, 96, work), (Rect{200, 212, 300, 96}));
  // Centring gives (1150, 742); the work area then limits it to 1280 - 300 = 980 and 770 - 96 =
  // 674. The size is never reduced, only the position moves.
  EXPECT_EQ(dialog_rect({1200, 740, 200, 100}, 300, 96, work), (Rect{980, 674, 300, 96}));
  EXPECT_EQ(dialog_rect({-300, -200, 200, 100}, 300, 96, work), (Rect{0, 0, 300, 96}));
  EXPECT_EQ(dialog_rect({1300, 100, 200, 100}, 300, 96, {1280, 0, 1024, 768}), (Rect{1280, 102, 300, 96}))
      << "the second monitor's own left edge";
}

}  // namespace
}  // namespace qv
