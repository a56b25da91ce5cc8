// Where the program's pinned windows (floats, the toolbar) go among the screen's top-levels, so that they stay on
// top but never above the program's own dialogs, menus and popups.
#include <gtest/gtest.h>

#include "common/window_stacking.h"

namespace qv {
namespace {

// Windows are named by small numbers; 1 is the toolbar, 10s are floats, 20s covers, the rest other programs'.
TEST(WindowStacking, ToolbarRisesOnlyWhenSomethingButACoverLiesAboveIt) {
  const struct {
    const char* situation;
    std::vector<unsigned long> order;
    std::vector<unsigned long> covers;
    std::optional<Restack> move;
  } cases[] = {
      {"on top already", {5, 10, 1}, {}, std::nullopt},
      {"a second float mapped above it", {5, 10, 1, 11}, {}, Restack{1, 0, true}},
      {"another program above it", {10, 1, 6}, {}, Restack{1, 0, true}},
      {"directly under the float's menu", {10, 1, 20}, {20}, std::nullopt},
      {"a float between it and a menu", {1, 10, 20}, {20}, Restack{1, 20, false}},
      {"two covers above: under the lower", {1, 10, 20, 6, 21}, {20, 21}, Restack{1, 20, false}},
      {"above a dialog the manager put under it", {21, 10, 1}, {21}, Restack{1, 21, false}},
      {"not on the screen", {10, 11}, {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_on_top(c.order, 1, c.covers), c.move) << c.situation;
}

TEST(WindowStacking, PinnedWindowsAboveACoverSinkBelowTheLowestCoverInTheirOrder) {
  EXPECT_EQ(sink_below_covers({10, 20, 11, 6, 21, 12}, {10, 11, 12}, {{20}, {21}}),
            (std::vector<Restack>{{11, 20, false}, {12, 20, false}}));
  EXPECT_TRUE(sink_below_covers({10, 11, 20}, {10, 11}, {{20}}).empty()) << "already below";
  EXPECT_TRUE(sink_below_covers({10, 11, 6}, {10, 11}, {}).empty()) << "no cover open";
}

// 22 and 23 are popups, each over the one float it came from.
TEST(WindowStacking, APopupSinksOnlyItsOwnFloat) {
  const struct {
    const char* situation;
    std::vector<unsigned long> order;
    std::vector<Cover> covers;
    std::vector<Restack> moves;
  } cases[] = {
      {"a new popup mapped under its float", {22, 10}, {{22, {10}}}, {{10, 22, false}}},
      {"a float opened after the popup stays above it", {10, 22, 11}, {{22, {10}}}, {}},
      {"each popup over its own float", {23, 22, 10, 11}, {{22, {10}}, {23, {11}}}, {{10, 22, false}, {11, 23, false}}},
      {"a menu over every float as well", {22, 10, 20, 11}, {{22, {10}}, {20}}, {{10, 22, false}, {11, 20, false}}},
      {"the popup's float closed", {22, 11}, {{22, {10}}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sink_below_covers(c.order, {10, 11}, c.covers), c.moves) << c.situation;
}

}  // namespace
}  // namespace qv
