// The recognize action's lines: merging OCR items into rows, spacing run-together words, the Chinese test.
#include "screenshot/recognize_lines.h"

#include <gtest/gtest.h>

#include "screenshot/recognize_flow.h"

namespace qv {
namespace {

// Boxes are 50 px wide whatever the text, so only the position and the height matter to these
// tests.
OcrLine item(const char* text, int left, int top, int height = 20) {
  return {text, left, top, left + 50, top + height};
}

TEST(RecognizeLines, ItemsMergeWithTheirPreviousNeighbourInTheRow) {
  EXPECT_EQ(merge_ocr_lines({item("world", 80, 12), item("hello", 10, 10), item("next", 10, 40)}),
            (std::vector<std::string>{"hello world", "next"}))
      << "merge_ocr_lines takes the items as sorted; 12 is within 10 of 10";
  EXPECT_EQ(popup_text({item("world", 80, 12), item("hello", 10, 10), item("next", 10, 40)}).lines,
            (std::vector<std::string>{"hello world", "next"}));
  // The tops 10, 19 and 28 are each 9 apart. Compared with the first item, "c" would be 18 away
  // and start a new line; it stays because the previous item is the reference.
  EXPECT_EQ(popup_text({item("a", 10, 10), item("b", 60, 19), item("c", 120, 28)}).lines,
            (std::vector<std::string>{"a b c"}))
      << "a slowly descending row stays one line";
  // With no items the popup still gets one line to show. That placeholder consists mostly of
  // ideographs, yet the result must not count as Chinese, so the test cannot be run on the
  // placeholder.
  EXPECT_EQ(popup_text({}).lines, (std::vector<std::string>{"（未识别到文字）"}));
  EXPECT_FALSE(popup_text({}).is_chinese);
}

// The expected strings record what the rules yield, not ideal spacing: "on" comes off "Button"
// because no protected suffix covers that ending. A change to either word table can therefore
// change these results.
TEST(RecognizeLines, RunTogetherWordsAreSpacedWhereTheSeamsShow) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"ClickHere", "ClickHere"},
      {"SaveAsTemplate", "Save As Template"},
      {"FileEdit View Help", "File Edit View Help"},
      {"GetItemCount one two", "GetItemCount one two"},
      {"ClickButton", "Click Butt on"},
      {"MoreInformation", "MoreInformation"},
      {"Selectallitemsfor", "Selectallitems for"},
      {"Selectallitemsf", "Selectallitemsf"},  // 15 characters
      {"打开File菜单SaveAs", "打开File菜单SaveAs"},
  };
  for (const auto& c : cases) EXPECT_EQ(refine_line_words(c.line), c.expected) << c.line;
}

// Pieces come off the end one at a time: "Writtenbythe" loses "the", then "Writtenby" loses "by",
// and "Written" remains. "Button" sits at the lower limits, with 6 characters in all and 4 left in
// front of "on".
TEST(RecognizeLines, FunctionWordsSplitOffTheEndRepeatedly) {
  const auto& words = _FUNC_WORDS();
  const auto& suffixes = _PROTECTED_SUFFIXES();
  // The sizes are pinned so that an entry added or lost by accident shows up here.
  EXPECT_EQ(words.size(), 30u);
  EXPECT_EQ(suffixes.size(), 39u);
  struct Case {
    const char* token;
    std::vector<std::string> pieces;
  } cases[] = {
      {"Button", {"Butt", "on"}},
      {"Information", {"Information"}},  // "tion" protects the ending
      {"Selectallitemsfor", {"Selectallitems", "for"}},
      {"Writtenbythe", {"Written", "by", "the"}},  // each pass splits the new end again
      {"Reportforthe", {"Report", "for", "the"}},  // "or" would leave under 4 characters before it
      {"button", {"button"}},                      // lower-case first character
      {"Buton", {"Buton"}},                        // under 6 characters
  };
  for (const auto& c : cases) EXPECT_EQ(_split_func_words(c.token, words, suffixes), c.pieces) << c.token;
}

// The share is taken over all lines together and in code points: 4 of 10 is above a third, 3 of 10
// below. In bytes the second pair would pass, since its three ideographs take 9 of 16. An empty
// list has no share and counts as not Chinese.
TEST(RecognizeLines, ChineseWhenMoreThanAThirdAreIdeographs) {
  EXPECT_TRUE(is_chinese_text({"打开abc", "文件def"}));  // 4 of 10
  EXPECT_FALSE(is_chinese_text({"打开abcd", "文efg"}));  // 3 of 10
  EXPECT_FALSE(is_chinese_text({}));
}

// An item needs four corners, a score of at least 0.3 and text left after trimming. Coordinates
// lose their fraction, so 90.9 becomes 90, and the result is ordered from the top although the
// engine reported "Second" first.
TEST(RecognizeLines, EngineItemsAreBoxedTrimmedAndFiltered) {
  platform::OcrOutput out;
  out.items = {
      {{{30.7, 40.2}, {90.9, 40.2}, {90.9, 60.8}, {30.7, 60.8}}, "  Second  ", 0.9},
      {{{10, 10}, {50, 10}, {50, 30}, {10, 30}}, "First", 0.3},
      {{{10, 10}, {50, 10}, {50, 30}}, "three corners", 0.9},
      {{{10, 10}, {50, 10}, {50, 30}, {10, 30}}, "unsure", 0.29},
      {{{10, 10}, {50, 10}, {50, 30}, {10, 30}}, "   ", 0.9},
  };
  EXPECT_EQ(standalone_items(out), (std::vector<OcrLine>{{"First", 10, 10, 50, 30}, {"Second", 30, 40, 90, 60}}));
  // The corners become a position and a size, 50 - 10 = 40 wide and 30 - 10 = 20 high. The item
  // whose top equals its bottom has no height and is left out.
  EXPECT_EQ(overlay_entries({{"First", 10, 10, 50, 30}, {"flat", 10, 10, 50, 10}}),
            (std::vector<OverlayText>{{"First", 10, 10, 40, 20, 0}}));
}

}  // namespace
}  // namespace qv
