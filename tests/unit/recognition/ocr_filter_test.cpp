#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "layout_fixture.h"
#include "recognition/ocr_step.h"

namespace qv {
namespace {

using platform::OcrItem;

// Corners run clockwise from the top left. The default box is 100 by 20 px, which matters because
// the width can decide a dictionary split.
OcrItem item(std::string text, double confidence, double l = 10, double t = 5, double r = 110, double b = 25) {
  return OcrItem{{{l, t}, {r, t}, {r, b}, {l, b}}, std::move(text), confidence};
}

OcrItem joined(std::string text, std::vector<size_t> gaps) {
  OcrItem out = item(std::move(text), 0.9);
  out.joined_gaps = std::move(gaps);
  return out;
}

TEST(OcrFilter, KeepsConfidentEnglishItems) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    OcrItem input;
    const char* kept;  // null: dropped
  };
  const Case cases[] = {
      {"confidence 0.29", item("Hello", 0.29), nullptr},
      {"confidence 0.3 passes", item("Hello", 0.3), "Hello"},
      {"confidence not a number", item("Hello", nan), nullptr},
      {"two ASCII letters", item("OK", 0.9), "OK"},
      {"one character", item("A", 0.9), nullptr},
      {"no letters", item("42", 0.9), nullptr},
      {"2 ideographs in 5 characters", item("中文abc", 0.9), nullptr},
      {"1 ideograph in 3 characters", item("ab中", 0.9), nullptr},
      {"3 ideographs in 10 characters", item("中文字 abcdef", 0.9), "中文字 abcdef"},
      {"trimmed", item("  Save \n", 0.9), "Save"},
      {"white space only", item(" \n ", 0.9), nullptr},
      // The letter share counts the text after space restoration: "a12345" becomes "a 12345", 1 letter in 7.
      {"letter share after restoration", item("a12345", 0.9), nullptr},
      {"restored before the filter", item("ab123456", 0.9), "ab 123456"},
      {"dictionary split with the box width", item("Helloworld", 0.9, 0, 0, 91, 20), "Hello world"},
      {"no split at 9 px per character", item("Helloworld", 0.9, 0, 0, 90, 20), "Helloworld"},
      // Letter confusions are mended in the restored words: the camel-case run is divided first.
      {"confused letters mended", item("Leam more", 0.9), "Learn more"},
      {"mended after restoration", item("LeamMore", 0.9), "Learn More"},
      // The engine's layout gaps are offsets into its own text, before trimming; a text divided at them has spaces
      // and is not restored again.
      {"divided at layout gaps", joined("  rememberthem", {10}), "remember them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OcrLine> lines = drop_letterless_lines(filter_ocr_items({c.input}));
    if (!c.kept) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, c.kept);
    }
  }
}

TEST(OcrFilter, NumbersJoinTheirLineBeforeLettersAreCounted) {
  size_t kept = 0;
  std::vector<OcrLine> lines;
  test::printed_by([&] {
    lines = layout_ocr_items({item("Line", 0.9, 0, 0, 30, 14), item("1:", 0.9, 34, 0, 44, 14),
                              item("When server starts", 0.9, 50, 0, 180, 14), item("42", 0.9, 0, 60, 16, 74)},
                             test::default_layout(), kept);
  });
  EXPECT_EQ(kept, 4u);
  EXPECT_EQ(lines, (std::vector<OcrLine>{{"Line 1: When server starts", 0, 0, 180, 14}}));
}

TEST(OcrFilter, BoxIsTheTruncatedBoundsOfTheFourCorners) {
  // The corners are deliberately out of order, so the box must come from minima and maxima: x 10.2
  // to 60.8, y 5.1 to 25.9. Rounding instead of truncating would give 61 and 26.
  OcrItem rotated{{{60.8, 25.9}, {10.9, 5.7}, {10.2, 25.3}, {60.2, 5.1}}, "Cancel", 0.8};
  EXPECT_EQ(filter_ocr_items({rotated}), (std::vector<OcrLine>{{"Cancel", 10, 5, 60, 25}}));
}

TEST(OcrFilter, SkipsMalformedItemsAndKeepsTheOthers) {
  const double inf = std::numeric_limits<double>::infinity();
  OcrItem three_corners{{{0, 0}, {10, 0}, {10, 10}}, "Open", 0.9};
  OcrItem unbounded{{{0, 0}, {inf, 0}, {inf, 10}, {0, 10}}, "Open", 0.9};
  // The good item sits between the two bad ones, so stopping at the first malformed item would
  // lose it.
  const std::vector<OcrLine> lines = filter_ocr_items({three_corners, item("Close", 0.9), unbounded});
  EXPECT_EQ(lines, (std::vector<OcrLine>{{"Close", 10, 5, 110, 25}}));
}

TEST(OcrFilter, TimingSumLeavesOutEntriesThatAreNotNumbers) {
  EXPECT_DOUBLE_EQ(total_seconds({0.1, std::nan(""), 0.25, std::numeric_limits<double>::infinity()}), 0.35);
  EXPECT_EQ(total_seconds({}), 0.0);
}

}  // namespace
}  // namespace qv
