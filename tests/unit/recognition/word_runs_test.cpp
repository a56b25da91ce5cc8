#include <gtest/gtest.h>

#include "platform/tesseract/layout_gaps.h"
#include "platform/tesseract/word_runs.h"

namespace qv::platform {
namespace {

struct WordRun {
  std::string text;
  double left, right, confidence;
};

std::vector<WordRun> runs(const std::vector<LineWord>& words, int line_height, double scale = 1.0) {
  std::vector<WordRun> out;
  for (const OcrItem& item : word_runs(words, line_height, scale))
    out.push_back({item.text, item.box[0].x, item.box[2].x, item.confidence});
  return out;
}

std::vector<std::string> texts(const std::vector<WordRun>& runs) {
  std::vector<std::string> out;
  for (const WordRun& r : runs) out.push_back(r.text);
  return out;
}

TEST(WordRuns, LineCutWhereWordsStandMoreThanAWordSpaceApart) {
  struct Case {
    const char* name;
    std::vector<LineWord> words;
    int line_height;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"menu entry", {{"New", 0, 0, 30, 14, 0.9, false}, {"Window", 36, 0, 90, 14, 0.9, true}}, 15, {"New Window"}},
      // 0.8 line heights of 15 px: 12 px is a word space, 13 px is not.
      {"at the limit", {{"View", 0, 0, 30, 14, 0.9, false}, {"Project", 42, 0, 90, 14, 0.9, true}}, 15,
       {"View Project"}},
      {"menu labels", {{"View", 0, 0, 30, 14, 0.9, false}, {"Project", 43, 0, 90, 14, 0.9, true}}, 15,
       {"View", "Project"}},
      {"check box", {{"[_]", 16, 0, 32, 17, 0.5, false}, {"Show", 44, 2, 80, 14, 0.9, true},
                     {"files", 85, 2, 120, 14, 0.9, true}}, 14, {"[_]", "Show files"}},
      // Ideographs the engine sets side by side keep no space between them.
      {"ideographs", {{"打开", 0, 0, 30, 15, 0.9, false}, {"文件", 30, 0, 60, 15, 0.9, false},
                      {"Open", 66, 0, 100, 15, 0.9, true}}, 15, {"打开文件 Open"}},
      {"low lines alone", {{"Debug", 0, 0, 45, 15, 0.6, false}, {"__", 48, 10, 56, 15, 0.6, true},
                           {"a_b", 52, 0, 67, 15, 0.6, true}}, 15, {"Debug a_b"}},
      {"nothing", {}, 15, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(runs(c.words, c.line_height)), c.expected);
  }
}

TEST(WordRuns, BoxIsTheUnionOfTheRunScaledBackAndConfidenceTheMean) {
  const std::vector<WordRun> out =
      runs({{"Show", 88, 4, 160, 28, 0.8, true}, {"files", 170, 0, 240, 30, 0.6, true}}, 30, 2.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].left, 44);
  EXPECT_EQ(out[0].right, 120);
  EXPECT_DOUBLE_EQ(out[0].confidence, 0.7);
  const std::vector<OcrItem> items = word_runs({{"Show", 88, 4, 160, 28, 0.8, true}}, 30, 2.0);
  EXPECT_EQ(items[0].box[0].y, 2);
  EXPECT_EQ(items[0].box[2].y, 14);
}

// Offsets into each word move with it into the run's text, past the words and spaces before it.
TEST(WordRuns, JoinedGapsFollowTheirWordIntoTheRun) {
  const std::vector<OcrItem> items =
      word_runs({{"Line", 0, 0, 30, 14, 0.9, false, {2}},
                 {"5:", 36, 0, 50, 14, 0.9, true},
                 {"Waitforthe", 56, 0, 130, 14, 0.9, true, {4, 7}},
                 {"打开", 136, 0, 160, 14, 0.9, true},
                 {"orthe", 166, 0, 200, 14, 0.9, true, {2}},
                 {"Help", 300, 0, 330, 14, 0.9, true, {1}}},
                14, 1.0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Line 5: Waitforthe 打开 orthe");
  EXPECT_EQ(items[0].joined_gaps, (std::vector<size_t>{2, 12, 15, 28}));
  EXPECT_EQ(items[1].joined_gaps, (std::vector<size_t>{1}));
}

TEST(LayoutGaps, GlyphsPartedByAGapOfTheirLine) {
  // "Waitforthe" as glyphs 10 px wide; the layout saw words "Wait", "for", "the" on rows 0-20.
  std::vector<Glyph> glyphs;
  const std::string word = "Waitforthe";
  for (size_t i = 0; i < word.size(); ++i)
    glyphs.push_back({word.substr(i, 1), static_cast<int>(i) * 10, static_cast<int>(i) * 10 + 8});
  const std::vector<LayoutGap> gaps = {{38, 42, 0, 20}, {68, 72, 0, 20}};
  EXPECT_EQ(joined_gaps(glyphs, 2, 18, gaps), (std::vector<size_t>{4, 7}));
  // Another line's gaps do not count: the word's middle row (20 + 38) / 2 = 29 is below them; 10 is inside.
  EXPECT_TRUE(joined_gaps(glyphs, 20, 38, gaps).empty());
  EXPECT_EQ(joined_gaps(glyphs, 20, 0, gaps), (std::vector<size_t>{4, 7}));  // middle row 10
  EXPECT_EQ(joined_gaps(glyphs, 0, 40, gaps), (std::vector<size_t>{4, 7}));  // middle row 20, the line's last
  EXPECT_EQ(joined_gaps(glyphs, 0, 0, gaps), (std::vector<size_t>{4, 7}));   // middle row 0, its first
  EXPECT_TRUE(joined_gaps(glyphs, 0, 42, gaps).empty());                    // middle row 21
  // A gap's middle on a glyph's middle parts nothing: glyph 4 ("f") spans 40-48, middle 44.
  EXPECT_TRUE(joined_gaps(glyphs, 2, 18, {{43, 45, 0, 20}}).empty());
  EXPECT_EQ(joined_gaps(glyphs, 2, 18, {{43, 46, 0, 20}}), (std::vector<size_t>{5}));
  EXPECT_EQ(joined_gaps(glyphs, 2, 18, {{42, 45, 0, 20}}), (std::vector<size_t>{4}));
  // Offsets count bytes: two ideographs of three bytes each, then the gap.
  EXPECT_EQ(joined_gaps({{"打", 0, 10}, {"开", 12, 22}, {"x", 30, 36}}, 0, 20, {{23, 29, 0, 20}}),
            (std::vector<size_t>{6}));
  EXPECT_TRUE(joined_gaps({}, 0, 20, gaps).empty());
}

}  // namespace
}  // namespace qv::platform
