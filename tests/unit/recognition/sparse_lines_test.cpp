#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "recognition/sparse_lines.h"

namespace qv {
namespace {

using Lines = std::vector<OcrLine>;

Lines split(const Lines& items, const LayoutSettings& settings = test::default_layout()) {
  Lines out;
  test::printed_by([&] { out = split_sparse_lines(items, settings); });
  return out;
}

TEST(SparseLines, JoinsSmallGapsAndCutsLargeOnes) {
  struct Case {
    const char* name;
    Lines items, expected;
  };
  const OcrLine hello{"Hello", 0, 0, 50, 20}, world{"world", 56, 0, 106, 20};
  const Case cases[] = {
      {"one small gap: fallback threshold 20", {hello, world}, {{"Hello world", 0, 0, 106, 20}}},
      {"a label far to the right", {world, {"Version", 300, 0, 370, 20}, hello},
       {{"Hello world", 0, 0, 106, 20}, {"Version", 300, 0, 370, 20}}},
      {"gap wider than a word", {{"Name", 0, 0, 40, 20}, {"Value", 100, 0, 150, 20}},
       {{"Name", 0, 0, 40, 20}, {"Value", 100, 0, 150, 20}}},
      {"evenly spaced labels",
       {{"Alpha", 0, 0, 50, 20}, {"Beta", 70, 0, 110, 20}, {"Gamma", 130, 0, 180, 20}, {"Delta", 200, 0, 250, 20}},
       {{"Alpha", 0, 0, 50, 20}, {"Beta", 70, 0, 110, 20}, {"Gamma", 130, 0, 180, 20}, {"Delta", 200, 0, 250, 20}}},
      // Same x, tops 10 apart (< 0.55 * 20): one line; the negative gap merges them, and the cluster ends at the
      // right of the last item in left order, not at the largest right.
      {"overlapping boxes on one line", {{"Alpha", 0, 10, 50, 30}, {"Beta", 0, 20, 40, 40}},
       {{"Alpha Beta", 0, 10, 40, 40}}},
      {"tops 11 apart: two lines", {{"Alpha", 0, 10, 50, 30}, {"Beta", 0, 21, 40, 41}},
       {{"Alpha", 0, 10, 50, 30}, {"Beta", 0, 21, 40, 41}}},
      {"low items: the 5 px minimum tolerance", {{"ab", 0, 0, 20, 4}, {"cd", 24, 4, 44, 8}}, {{"ab cd", 0, 0, 44, 8}}},
      {"low items 5 px apart: two lines", {{"ab", 0, 0, 20, 4}, {"cd", 24, 5, 44, 9}},
       {{"ab", 0, 0, 20, 4}, {"cd", 24, 5, 44, 9}}},
      // Only a line's first item is compared: Gamma is near Beta but 16 px below Alpha.
      {"grouped by the first item", {{"Alpha", 0, 0, 50, 20}, {"Beta", 60, 8, 100, 28}, {"Gamma", 120, 16, 170, 36}},
       {{"Alpha Beta", 0, 0, 100, 28}, {"Gamma", 120, 16, 170, 36}}},
      // Lines start at their top item, whatever lies further left below it.
      {"grouped from the top", {{"Gamma", 0, 16, 50, 36}, {"Alpha", 110, 0, 160, 20}, {"Beta", 60, 8, 100, 28}},
       {{"Beta Alpha", 60, 0, 160, 28}, {"Gamma", 0, 16, 50, 36}}},
      // Gaps 5 and 9: the jump's threshold, 7, is raised to the floor, 8.4 (1.2 characters of 7 px).
      {"a gap above the floor cuts",
       {{"Hello", 0, 0, 35, 8}, {"world", 40, 0, 75, 8}, {"Next", 84, 0, 112, 8}},
       {{"Hello world", 0, 0, 75, 8}, {"Next", 84, 0, 112, 8}}},
      // Touching boxes say nothing about spacing: without the 0 gap the jump (12 to 13) is too small, and the
      // fallback (18) keeps the running text whole instead of cutting it at the 10.8 floor.
      {"a zero gap is no jump", {{"Keep", 0, 0, 36, 20}, {"the", 36, 0, 63, 20}, {"latest", 75, 0, 129, 20},
                                 {"draft", 142, 0, 187, 20}},
       {{"Keep the latest draft", 0, 0, 187, 20}}},
      {"a one-character line passes", {{"x", 0, 0, 10, 20}}, {{"x", 0, 0, 10, 20}}},
      {"a one-character cluster is dropped", {{"Version", 0, 0, 70, 20}, {"x", 300, 0, 310, 20}},
       {{"Version", 0, 0, 70, 20}}},
      {"a two-character cluster stays", {{"Version", 0, 0, 70, 20}, {"OK", 300, 0, 320, 20}},
       {{"Version", 0, 0, 70, 20}, {"OK", 300, 0, 320, 20}}},
      {"a merged cluster of two characters stays", {{"OK", 0, 0, 20, 20}, {"  ", 21, 0, 23, 20}},
       {{"OK", 0, 0, 23, 20}}},
      {"blank texts are left out of a cluster", {hello, {"  ", 52, 0, 54, 20}, world}, {{"Hello world", 0, 0, 106, 20}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split(c.items), c.expected);
  }
}

TEST(SparseLines, MenuRowsPassItemByItem) {
  // Apart by more than a word space, these menu words stay apart, untouched, in left order.
  const Lines menu{{"Help", 85, 0, 115, 20}, {"File", 0, 0, 30, 20}, {"Edit ", 45, 0, 70, 20}, {" ", 140, 0, 142, 20}};
  std::string out;
  Lines result;
  out = test::printed_by([&] { result = split_sparse_lines(menu, test::default_layout()); });
  EXPECT_EQ(result, (Lines{menu[1], menu[2], menu[0]}));
  EXPECT_NE(out.find("[间距分析] 菜单词检测: ['File', 'Edit ', 'Help', ' '] → 逐词拆分 (菜单词3/3=100%)"),
            std::string::npos)
      << out;

  LayoutSettings off = test::default_layout();
  off.enable_menu_words = false;
  EXPECT_EQ(split(menu, off), (Lines{{"File Edit Help", 0, 0, 115, 20}}));

  // Labels whose tops differ by a pixel come out in left order.
  const Lines uneven{{"Edit", 45, 1, 70, 21}, {"File", 0, 1, 30, 21}, {"View", 85, 0, 115, 20}};
  EXPECT_EQ(split(uneven), (Lines{uneven[1], uneven[0], uneven[2]}));

  // One menu word in three is not a menu row.
  out = test::printed_by([] {
    split_sparse_lines({{"File", 0, 0, 30, 20}, {"quick", 45, 0, 80, 20}, {"brown", 95, 0, 130, 20}},
                       test::default_layout());
  });
  EXPECT_EQ(out.find("菜单词检测"), std::string::npos) << out;
}

TEST(SparseLines, GapsAgainstTheTextHeight) {
  struct Case {
    const char* name;
    Lines items, expected;
  };
  const Case cases[] = {
      // A word space (under 0.6 heights) joins before the menu rule: a two-word menu item.
      {"menu item", {{"New", 0, 0, 30, 10}, {"Window", 36, 0, 90, 10}}, {{"New Window", 0, 0, 90, 10}}},
      {"menu labels", {{"New", 0, 0, 30, 10}, {"Window", 37, 0, 91, 10}},
       {{"New", 0, 0, 30, 10}, {"Window", 37, 0, 91, 10}}},
      // Justified running text keeps doubled spaces under 1.5 heights of its tallest item; labels do not.
      {"man page line",
       {{"List", 9, 22, 38, 33}, {"information", 57, 22, 143, 33}, {"about", 161, 22, 198, 33},
        {"the FILEs (the current directory).", 217, 22, 473, 36}},
       {{"List information about the FILEs (the current directory).", 9, 22, 473, 36}}},
      {"toolbar labels", {{"Bold", 0, 0, 30, 14}, {"Italic", 50, 0, 85, 14}, {"Underline", 105, 0, 170, 14}},
       {{"Bold", 0, 0, 30, 14}, {"Italic", 50, 0, 85, 14}, {"Underline", 105, 0, 170, 14}}},
      // A number stays with its line.
      {"numbered line", {{"Line", 0, 0, 30, 14}, {"1:", 34, 0, 44, 14}, {"When server starts", 50, 0, 180, 14}},
       {{"Line 1: When server starts", 0, 0, 180, 14}}},
      {"number beside a label", {{"42", 0, 0, 16, 14}, {"items", 40, 0, 80, 14}},
       {{"42", 0, 0, 16, 14}, {"items", 40, 0, 80, 14}}},
      // A mark of up to three symbols at a line's start is a check box, radio button or cursor.
      {"radio button", {{"©", 16, 0, 30, 16}, {"Use dark theme", 44, 0, 155, 16}}, {{"Use dark theme", 44, 0, 155, 16}}},
      {"check box in the item", {{"[_] Show hidden files", 16, 21, 168, 37}}, {{"Show hidden files", 44, 21, 168, 37}}},
      {"cursor", {{"[", 22, 30, 25, 48}, {"Search settings", 37, 30, 145, 44}}, {{"Search settings", 37, 30, 145, 44}}},
      {"mark a word space away", {{"$", 0, 0, 8, 10}, {"ls -l", 14, 0, 50, 10}}, {{"$ ls -l", 0, 0, 50, 10}}},
      {"check box before one word", {{"[_] Help", 0, 0, 80, 20}}, {{"Help", 40, 0, 80, 20}}},
      {"a mark alone", {{"@", 0, 0, 14, 14}}, {{"@", 0, 0, 14, 14}}},
      {"four symbols", {{"<<<< Back", 0, 0, 60, 14}}, {{"<<<< Back", 0, 0, 60, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split(c.items), c.expected);
  }
}

TEST(SparseLines, LeavesItsInputUnchanged) {
  const Lines items{{"world", 56, 0, 106, 20}, {"Hello", 0, 0, 50, 20}};
  const Lines copy = items;
  split(items);
  EXPECT_EQ(items, copy);
}

}  // namespace
}  // namespace qv
