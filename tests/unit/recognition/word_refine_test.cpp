#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "recognition/word_refine.h"

namespace qv {
namespace {

using Lines = std::vector<OcrLine>;

// Runs the refinement inside test::printed_by and drops the captured text, so its log lines stay
// out of the test output.
Lines refine(const Lines& items, const LayoutSettings& settings = test::default_layout()) {
  Lines out;
  test::printed_by([&] { out = refine_word_positions(items, settings); });
  return out;
}

TEST(WordRefine, CutsLabelRowsAndKeepsRunningText) {
  struct Case {
    const char* name;
    OcrLine item;
    Lines expected;  // empty: the item passes unchanged
  };
  const Case cases[] = {
      {"menu row", {"File Edit View", 100, 0, 250, 20},
       {{"File", 100, 0, 127, 20}, {"Edit", 161, 0, 188, 20}, {"View", 222, 0, 250, 20}}},
      // Menu words a word space apart are one entry.
      {"menu entry", {"New Window", 0, 0, 130, 20}, {}},
      {"menu entry of three words", {"Open Recent Project", 0, 0, 200, 20}, {}},
      // Three words of equal length; each word box is at least 6 px per character, capped at the item's right.
      {"row of short equal words", {"Red Tan Sky", 0, 0, 90, 20},
       {{"Red", 0, 0, 18, 20}, {"Tan", 37, 0, 55, 20}, {"Sky", 75, 0, 90, 20}}},
      {"squeezed pair", {"Alpha Beta", 0, 0, 30, 40}, {{"Alpha", 0, 0, 30, 40}, {"Beta", 17, 0, 30, 40}}},
      {"pair of normal width", {"Alpha Beta", 0, 0, 200, 20}, {}},
      {"function word", {"Zoom In Out", 0, 0, 90, 20}, {}},
      {"Chinese words among menu words", {"在 Terminal 中运行 make install", 0, 0, 212, 20}, {}},
      {"ellipsis", {"Loading files...", 0, 0, 30, 20}, {}},
      {"ellipsis character", {"Open Recent…", 0, 0, 30, 20}, {}},
      {"colon blocks the pair rule", {"Name: Value", 0, 0, 20, 20}, {}},
      {"pair with a digit", {"Win 10", 0, 0, 10, 20}, {}},
      {"unequal words", {"Red Green Sky", 0, 0, 90, 20}, {}},
      {"one word", {"Settings", 0, 0, 10, 20}, {}},
      {"no width", {"File Edit View", 100, 0, 100, 20}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refine({c.item}), c.expected.empty() ? Lines{c.item} : c.expected);
  }
}

TEST(WordRefine, TablesAndTheirSwitches) {
  const OcrLine no_cancel{"No Yes", 0, 0, 30, 40};  // a squeezed pair; "no" is a function word
  const OcrLine zoom{"Zoom In", 0, 0, 20, 20};
  LayoutSettings settings = test::default_layout();
  EXPECT_EQ(refine({no_cancel}, settings), Lines{no_cancel});
  EXPECT_EQ(refine({zoom}, settings), Lines{zoom});

  settings.enable_function_words = false;
  EXPECT_EQ(refine({no_cancel}, settings).size(), 2u);
  EXPECT_EQ(refine({zoom}, settings).size(), 2u);  // squeezed pair, no longer read as running text

  settings = test::default_layout();
  settings.enable_ellipsis_check = false;
  EXPECT_EQ(refine({{"Red Tan Sk…", 0, 0, 30, 20}}, settings).size(), 3u);
  EXPECT_EQ(refine({{"Red Tan Sk…", 0, 0, 30, 20}}), (Lines{{"Red Tan Sk…", 0, 0, 30, 20}}));
}

TEST(WordRefine, SpaceRatioFollowsTheAverageWordLength) {
  // Average length above 6 takes SPACE_RATIO_NORMAL: with 2.0, c = 200 / (16 + 2) and the space is 2c wide.
  LayoutSettings settings = test::default_layout();
  // Both words have 8 letters, so c = 200 / 18 = 11.11. The first ends at 8c = 88.9, cut to 88,
  // and the second starts at 10c = 111.1, cut to 111.
  settings.space_ratio_normal = 2.0;
  settings.two_word_width_ratio = 10.0;
  EXPECT_EQ(refine({{"Homework Complete", 0, 0, 200, 20}}, settings),
            (Lines{{"Homework", 0, 0, 88, 20}, {"Complete", 111, 0, 200, 20}}));
}

}  // namespace
}  // namespace qv
