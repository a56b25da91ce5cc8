#include "platform/tesseract/unsure_words.h"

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

// The words of "搜索 Search  替换 Replace" at 10 px as the engine first reads them, the third one given.
std::vector<LineWord> first_reading(const char* third, double confidence) {
  return {{"搜索", 0, 2, 40, 22, 0.94, false},
          {"Search", 48, 0, 110, 22, 0.92, true},
          {third, 124, 1, 164, 24, confidence, true},
          {"Replace", 176, 0, 250, 26, 0.96, true}};
}

// The words as the line's items join them: a space where the engine set one.
std::string spaced(const std::vector<LineWord>& words) {
  std::string out;
  for (const LineWord& w : words) out += (out.empty() || !w.space_before ? "" : " ") + w.text;
  return out;
}

TEST(UnsureSymbols, UnreadIdeographsOfAChineseLineAreLeftOut) {
  const Kept chinese{"搜索", 0, 2, 40, 22}, search{"Search", 48, 0, 110, 22};
  struct Case {
    const char* name;
    std::vector<LineWord> words;
    std::vector<Kept> expected;
  };
  const Case cases[] = {
      // The next word takes the left-out one's place: its run keeps its gaps.
      {"symbols and a digit", first_reading("#4%", 0.26), {chinese, search, {"Replace", 124, 0, 250, 26}}},
      {"at the least confidence", first_reading("#4%", 0.3), {chinese, search, {"#4%", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"a confident number", first_reading("100%", 0.95), {chinese, search, {"100%", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"letters", first_reading("HIF", 0.05), {chinese, search, {"HIF", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"an ideograph", first_reading("蔡", 0.25), {chinese, search, {"蔡", 124, 1, 164, 24}, {"Replace", 176, 0, 250, 26}}},
      {"no ideograph in the line",
       {{"Line", 0, 0, 40, 20, 0.9, false}, {"1:", 46, 0, 58, 20, 0.1, true}, {"When", 64, 0, 100, 20, 0.9, true}},
       {{"Line", 0, 0, 40, 20}, {"1:", 46, 0, 58, 20}, {"When", 64, 0, 100, 20}}},
      {"two in a row, then the line's end",
       {{"文件", 0, 0, 30, 20, 0.9, false}, {"#", 36, 2, 44, 18, 0.1, true}, {"%&", 46, 0, 60, 22, 0.2, true},
        {"File", 66, 0, 96, 20, 0.9, true}, {"§", 102, 0, 110, 25, 0.0, true}},
       {{"文件", 0, 0, 30, 20}, {"File", 36, 0, 110, 25}}},
      {"letters at the ends of the alphabet",
       {{"文件", 0, 0, 30, 20, 0.9, false}, {"a%", 36, 0, 44, 20, 0.1, true}, {"z%", 50, 0, 58, 20, 0.1, true},
        {"A%", 64, 0, 72, 20, 0.1, true}, {"Z%", 78, 0, 86, 20, 0.1, true}},
       {{"文件", 0, 0, 30, 20}, {"a%", 36, 0, 44, 20}, {"z%", 50, 0, 58, 20}, {"A%", 64, 0, 72, 20}, {"Z%", 78, 0, 86, 20}}},
      {"at the line's start", {{"#", 0, 0, 8, 20, 0.1, false}, {"文件", 12, 2, 40, 22, 0.9, false}},
       {{"文件", 0, 0, 40, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept(c.words), c.expected);
  }
}

TEST(UnsureSymbols, TheLineStaysOneRun) {
  std::vector<LineWord> words = first_reading("#4%", 0.26);
  drop_unsure_symbols(words);
  const std::vector<OcrItem> items = word_runs(words, 26, 2.0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "搜索 Search Replace");
  EXPECT_EQ(items[0].box[2].x, 125);
}

TEST(SecondReading, MisreadWordsOfChineseLinesAreReadAgainWithTheirSurroundings) {
  struct Case {
    const char* name;
    std::vector<LineWord> line;
    std::optional<PixelBox> expected;
  };
  // Line height 26: 39 px of context on both sides.
  const Case cases[] = {
      {"symbols", first_reading("#4%", 0.26), PixelBox{85, 1, 203, 24}},
      {"letters", first_reading("HIF", 0.29), PixelBox{85, 1, 203, 24}},
      {"two words",
       {{"文件", 0, 0, 30, 20, 0.9, false}, {"#", 36, 2, 44, 18, 0.1, true}, {"File", 50, 0, 80, 20, 0.9, true},
        {"iii", 90, 4, 100, 27, 0.2, true}},
       PixelBox{-3, 2, 139, 27}},
      {"as sure as a whole item", first_reading("#4%", 0.3), std::nullopt},
      {"an unsure ideograph, read in its script", first_reading("蔡", 0.25), std::nullopt},
      {"no ideograph in the line", {{"Line", 0, 0, 40, 20, 0.9, false}, {"1:", 46, 0, 58, 20, 0.1, true}}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(second_reading_box(c.line, 26), c.expected);
  }
}

TEST(SecondReading, SurerIdeographsWithinTheUnsureWordTakeItsPlace) {
  const LineWord replace{"Replace", 176, 0, 250, 26, 0.96, true};
  struct Case {
    const char* name;
    std::vector<LineWord> first, second;
    std::string expected;
  };
  const Case cases[] = {
      {"one word", first_reading("#4%", 0.26), {{"替换", 124, 1, 164, 24, 0.62, false}, replace},
       "搜索 Search 替换 Replace"},
      {"two words, the first keeps the space", first_reading("#4%", 0.26),
       {{"替", 124, 1, 144, 24, 0.5, true}, {"换", 144, 1, 164, 24, 0.7, false}}, "搜索 Search 替换 Replace"},
      {"reaching a third of its height beyond", first_reading("#4%", 0.26), {{"替换", 117, 1, 171, 24, 0.62, false}},
       "搜索 Search 替换 Replace"},
      {"reaching further", first_reading("#4%", 0.26), {{"替换", 116, 1, 164, 24, 0.62, false}},
       "搜索 Search #4% Replace"},
      {"reaching further right", first_reading("#4%", 0.26), {{"替换", 124, 1, 172, 24, 0.62, false}},
       "搜索 Search #4% Replace"},
      {"middle on its left edge", first_reading("#4%", 0.26), {{"替", 118, 1, 130, 24, 0.62, false}},
       "搜索 Search 替 Replace"},
      {"middle on its right edge", first_reading("#4%", 0.26), {{"换", 158, 1, 170, 24, 0.62, false}},
       "搜索 Search 换 Replace"},
      {"middle outside", first_reading("#4%", 0.26), {{"替", 160, 1, 171, 24, 0.62, false}},
       "搜索 Search #4% Replace"},
      {"symbols again", first_reading("#4%", 0.26), {{"#44%", 124, 1, 164, 24, 0.56, false}}, "搜索 Search #4% Replace"},
      {"ideographs and symbols", first_reading("#4%", 0.26),
       {{"替", 124, 1, 144, 24, 0.5, true}, {"%", 144, 1, 164, 24, 0.7, false}}, "搜索 Search #4% Replace"},
      {"as unsure", first_reading("#4%", 0.26), {{"替换", 124, 1, 164, 24, 0.26, false}}, "搜索 Search #4% Replace"},
      {"a sure word stays", first_reading("替换", 0.3), {{"巷换", 124, 1, 164, 24, 0.9, false}},
       "搜索 Search 替换 Replace"},
      {"an unsure ideograph stays", first_reading("蔡", 0.25), {{"替换", 124, 1, 164, 24, 0.62, false}},
       "搜索 Search 蔡 Replace"},
      {"nothing read again", first_reading("#4%", 0.26), {}, "搜索 Search #4% Replace"},
      // The engine's box of "HIF" spans "替换"; "换" beside it is read already, unsure as it is.
      {"a neighbour read already",
       {{"Search", 79, 0, 144, 22, 0.97, true}, {"HIF", 158, 0, 199, 24, 0.25, true}, {"换", 185, 0, 203, 24, 0.2, false}},
       {{"替", 158, 0, 184, 24, 0.44, true}, {"换", 186, 0, 204, 24, 0.92, false}}, "Search 替换"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spaced(take_second_reading(c.first, c.second)), c.expected);
  }
}

TEST(SecondReading, WordsTakingThePlaceKeepTheirBoxesAndConfidence) {
  const std::vector<LineWord> out =
      take_second_reading(first_reading("#4%", 0.26), {{"替换", 122, 3, 166, 25, 0.62, false}});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2].left, 122);
  EXPECT_EQ(out[2].right, 166);
  EXPECT_EQ(out[2].top, 3);
  EXPECT_EQ(out[2].bottom, 25);
  EXPECT_DOUBLE_EQ(out[2].confidence, 0.62);
  EXPECT_TRUE(out[2].space_before);
}

}  // namespace
}  // namespace qv::platform
