#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv::platform
