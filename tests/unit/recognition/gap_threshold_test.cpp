#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "recognition/gap_threshold.h"

namespace qv {
namespace {

// Items of the given widths, laid out left to right with the given gaps (the texts do not matter here).
std::vector<OcrLine> row(const std::vector<int>& widths, const std::vector<int>& gaps) {
  std::vector<OcrLine> line;
  int x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    line.push_back({"w", x, 0, x + widths[i], 20});
    x += widths[i] + (i < gaps.size() ? gaps[i] : 0);
  }
  return line;
}

TEST(GapThreshold, StrategiesInOrder) {
  struct Case {
    const char* name;
    std::vector<int> widths, gaps;
    double avg_char_w;
    double threshold;
    const char* strategy;  // its console tag
  };
  const Case cases[] = {
      {"jump between word and label gaps", {50, 50, 70}, {6, 194}, 10, 100, "自然聚类"},
      {"jump threshold raised to the floor", {50, 50, 50}, {2, 5}, 10, 12, "自然聚类"},
      // Gaps of 0 or less are left out of the jump search; with one gap left, the later strategies decide.
      {"a zero gap is no jump", {50, 50, 50}, {0, 30}, 10, 20, "传统回退"},
      {"nor is a negative one", {50, 50, 50, 50}, {-3, 6, 7}, 5, 10, "传统回退"},
      {"jump among the positive gaps", {50, 50, 50, 50}, {-3, 10, 30}, 10, 20, "自然聚类"},
      {"equal jumps: the smallest gaps win", {50, 50, 50, 50}, {10, 20, 40}, 5, 15, "自然聚类"},
      {"a jump of exactly 0.6 does not count", {100, 100, 100}, {10, 16}, 10, 20, "传统回退"},
      {"gap wider than the words", {40, 50}, {60}, 10, 48, "词宽比较"},
      // The largest gap passes the word-width test, but only against the median, not its own neighbours.
      {"no single large gap", {10, 10, 10, 300, 300}, {50, 50, 50, 70}, 35, 45, "均匀间隔行"},
      {"a gap wider than its words, not than the median word", {20, 200}, {30}, 10, 27, "均匀间隔行"},
      {"even at exactly 8 px", {100, 100, 100}, {8, 8}, 5, 7.2, "均匀间隔行"},
      {"evenly spaced labels", {50, 40, 50, 50}, {20, 20, 20}, 10, 18, "均匀间隔行"},
      {"even spacing raised to the floor", {100, 100, 100}, {20, 20}, 17, 20.4, "均匀间隔行"},
      {"even but below the 8 px minimum", {100, 100, 100}, {7, 7}, 5, 10, "传统回退"},
      {"fallback", {50, 50}, {6}, 10, 20, "传统回退"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double threshold = 0;
    const std::string out = test::printed_by(
        [&] { threshold = calc_gap_threshold(c.gaps, row(c.widths, c.gaps), c.avg_char_w, test::default_layout()); });
    EXPECT_NEAR(threshold, c.threshold, 1e-9);
    EXPECT_NE(out.find(std::string("[间距分析] ") + c.strategy), std::string::npos) << out;
  }
}

TEST(GapThreshold, ReadsItsSettings) {
  LayoutSettings settings = test::default_layout();
  settings.sparse_gap_ratio = 3.0;
  settings.jump_threshold = 50.0;  // the 6 -> 194 jump (31.3) no longer counts; the word-width test decides
  double fallback = 0, word_width = 0;
  test::printed_by([&] {
    fallback = calc_gap_threshold({6}, row({50, 50}, {6}), 10, settings);
    word_width = calc_gap_threshold({6, 194}, row({50, 50, 70}, {6, 194}), 10, settings);
  });
  EXPECT_DOUBLE_EQ(fallback, 30);
  EXPECT_DOUBLE_EQ(word_width, 0.8 * 194);
}

}  // namespace
}  // namespace qv
