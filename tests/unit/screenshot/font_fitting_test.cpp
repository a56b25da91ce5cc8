// Font sizes for translations in their line boxes and for recognised texts, with a measure of known geometry and
// with the installed CJK face.
#include "screenshot/font_fitting.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace qv {
namespace {

// Each code point is `s` pixels wide and the text `s` pixels tall at size s; "!" fails to measure.
std::optional<platform::TextBox> square_glyphs(const std::string& text, int s) {
  if (text == "!") return std::nullopt;
  return platform::TextBox{0, 0, int(utf8::length(text)) * s, s};
}

TEST(FontFitting, TranslationsShrinkInProportionToTheirBox) {
  // At 72 ppi a point is one pixel, so the numbers can be followed by hand.
  struct Case {
    const char* text;
    int box_w, box_h, start;
    double ppi;
    int expected;
  } cases[] = {
      {"保存", 500, 200, 10, 72, 10},    // fits: the start size, however large the box
      {"保存文件", 24, 40, 10, 72, 6},   // 40 wide for 20 room: half of 10, raised to the floor of 6
      {"保存文件", 44, 40, 10, 72, 10},  // exactly 40 + 4 wide fits
      {"保存文件", 64, 12, 10, 72, 10},  // 10 tall for 10 room fits
      {"保存文件", 64, 11, 10, 72, 9},   // too tall by one: 9 / 10 scale, 9
      {"保存", 4, 40, 10, 72, 9},        // no room to scale at all: only the check, one point down
      {"保存", 20, 2, 10, 72, 9},       {"保存", 4, 40, 4, 72, 4},  // the check never goes below 4
      {"保存", 5, 40, 5, 72, 5},         // a start below 6 becomes 6 when it must shrink, 5 after the check
      {"保存文件", 44, 40, 10, 144, 5},  // at 144 ppi a point is two pixels
      {"!", 10, 10, 10, 72, 10},         // no measurement: the start size
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_translation_font(square_glyphs, c.text, c.box_w, c.box_h, c.start, c.ppi), c.expected)
        << c.text << " in " << c.box_w << "x" << c.box_h << " from " << c.start << " at " << c.ppi;
}

TEST(FontFitting, RecognisedTextsTakeTheLargestSizeThatFitsTheirWidth) {
  EXPECT_EQ(search_overlay_font(square_glyphs, "abcd", 82, 72), 21) << "4 x 21 = 84 <= 82 + 2";
  EXPECT_EQ(search_overlay_font(square_glyphs, "abcd", 10, 72), 4) << "nothing fits: the floor";
  EXPECT_EQ(search_overlay_font(square_glyphs, "a", 500, 72), 48);
  EXPECT_EQ(search_overlay_font(square_glyphs, "abcd", 82, 144), 10) << "4 x 10 x 2 = 80";
  EXPECT_EQ(search_overlay_font(square_glyphs, "!", 500, 72), 4) << "a failed measurement is too wide";

  EXPECT_EQ(median_font_size({9, 10, 10, 12, 20}), 10);
  EXPECT_EQ(median_font_size({14, 8, 12, 10}), 12) << "the upper middle";
  EXPECT_EQ(median_font_size({}), 10);
}

TEST(FontFitting, TheInstalledFaceMeasuresAndFitsChinese) {
  const MeasureFn measure = cjk_font_measure();
  const auto small = measure("保存当前文档", 10), large = measure("保存当前文档", 20);
  ASSERT_TRUE(small && large) << "a CJK face is installed";
  EXPECT_GT(small->width(), 50);
  EXPECT_NEAR(large->width(), 2 * small->width(), 3);
  EXPECT_GT(small->height(), 6);
  const int s = fit_translation_font(measure, "保存当前文档", 60, 16, 10, 96);
  const auto fitted = measure("保存当前文档", s);
  ASSERT_TRUE(fitted);
  EXPECT_LT(s, 10);
  EXPECT_LE(fitted->width() * 96 / 72.0, 61);
}

}  // namespace
}  // namespace qv
