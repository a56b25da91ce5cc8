#include "platform/tesseract/unsure_symbols.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

struct Kept {
  std::string text;
  int left, top, right, bottom;
  bool operator==(const Kept&) const = default;
};

std::vector<Kept> kept(std::vector<LineWord> words) {
  drop_unsure_symbols(words);
  std::vector<Kept> out;
  for (const LineWord& w : words) out.push_back({w.text, w.left, w.top, w.right, w.bottom});
  return out;
}

TEST(UnsureSymbols, UnreadIdeographsOfAChineseLineAreLeftOut) {
  // The words of "搜索 Search  替换 Replace" at 10 px as the engine reads them, with the confidence of the middle one.
  const auto line = [](const char* middle, double confidence) {
    return std::vector<LineWord>{{"搜索", 0, 2, 40, 22, 0.94, false},
                                 {"Search", 48, 0, 110, 22, 0.92, true},
                                 {middle, 124, 1, 164, 24, confidence, true},
                                 {"Replace", 176, 0, 250, 26, 0.96, true}};
  };
  const Kept chinese{"搜索", 0, 2, 40, 22}, search{"Search", 48, 0, 110, 22};
  struct Case {
    const char* name;
    std::vector<LineWord> words;
    std::vector<Kept> expected;
  };
  const Case cases[] = {
      // The next word takes the left-out one's place: its run keeps its gaps.
      {"symbols and a digit", line("#4%", 0.26), {chinese, search, {"Replace", 124, 0, 250, 26}}},
      {"at the least confidence", line("#4%", 0.3), {chinese, search, {"#4%", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"a confident number", line("100%", 0.95), {chinese, search, {"100%", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"letters", line("HIF", 0.05), {chinese, search, {"HIF", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"an ideograph", line("蔡", 0.25), {chinese, search, {"蔡", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"no ideograph in the line",
       {{"Line", 0, 0, 40, 20, 0.9, false}, {"1:", 46, 0, 58, 20, 0.1, true}, {"When", 64, 0, 100, 20, 0.9, true}},
       {{"Line", 0, 0, 40, 20}, {"1:", 46, 0, 58, 20}, {"When", 64, 0, 100, 20}}},
      {"two in a row, then the line's end",
       {{"文件", 0, 0, 30, 20, 0.9, false}, {"#", 36, 2, 44, 18, 0.1, true}, {"%&", 46, 0, 60, 22, 0.2, true},
        {"File", 66, 0, 96, 20, 0.9, true}, {"§", 102, 0, 110, 25, 0.0, true}},
       {{"文件", 0, 0, 30, 20}, {"File", 36, 0, 110, 25}}},
      {"at the line's start", {{"#", 0, 0, 8, 20, 0.1, false}, {"文件", 12, 2, 40, 22, 0.9, false}},
       {{"文件", 0, 0, 40, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept(c.words), c.expected);
  }
}

TEST(UnsureSymbols, TheLineStaysOneRun) {
  std::vector<LineWord> words{{"搜索", 0, 2, 40, 22, 0.94, false},
                              {"Search", 48, 0, 110, 22, 0.92, true},
                              {"#4%", 124, 1, 164, 24, 0.26, true},
                              {"Replace", 176, 0, 250, 26, 0.96, true}};
  drop_unsure_symbols(words);
  const std::vector<OcrItem> items = word_runs(words, 26, 2.0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "搜索 Search Replace");
  EXPECT_EQ(items[0].box[2].x, 125);
}

}  // namespace
}  // namespace qv::platform
