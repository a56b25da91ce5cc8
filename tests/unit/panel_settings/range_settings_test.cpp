// The capture-range rows' arithmetic: typed numbers, clamping and when a preset gives way to "custom".
#include "panel/range_settings.h"

#include <gtest/gtest.h>

#include <climits>

namespace qv {
namespace {

// Blanks round the number are dropped, but none may stand between the sign and the digits or
// inside the number. Text that isn't a whole number gives nullopt, while one too large for an int
// is held at INT_MAX, so that a later clamp still has a value to work on.
TEST(RangeSettings, WholeNumbersAcceptBlanksAndOneSign) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"400", 400},   {" 42\t", 42}, {"+7", 7},         {"-5", -5},       {"007", 7},
      {"", {}},       {"  ", {}},    {"-", {}},         {"4 2", {}},      {"abc", {}},
      {"12px", {}},   {"1.5", {}},   {"--3", {}},       {"+ 3", {}},      {"99999999999999999999", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.text), c.value) << '"' << c.text << '"';
}

// Width is held to 100..2000 and height to 50..1000. A known preset survives only if the result is
// its own size: 400 by 300 keeps "medium", 100 by 50 turns it into "custom". A mode name that
// isn't known is left as it is.
TEST(RangeSettings, TypedSizeIsClampedAndLeavesASizedPreset) {
  struct Case {
    const char* width;
    const char* height;
    const char* mode;
    int want_width, want_height;
    const char* want_mode;
  };
  const Case cases[] = {
      {"50", "5000", "medium", 100, 1000, "custom"},
      {"2500", "10", "word", 2000, 50, "custom"},
      {"400", "300", "medium", 400, 300, "medium"},  // the preset's own size keeps it
      {"100", "50", "medium", 100, 50, "custom"},
      {"400", "300", "custom", 400, 300, "custom"},  // custom stays even on a preset's size
      {" 500 ", "+600", "large", 500, 600, "large"},
      {"640", "480", "mystery", 640, 480, "mystery"},
  };
  for (const auto& c : cases) {
    const auto got = typed_capture_size(c.width, c.height, c.mode);
    ASSERT_TRUE(got) << c.width << "x" << c.height;
    EXPECT_EQ(got->width, c.want_width);
    EXPECT_EQ(got->height, c.want_height);
    EXPECT_EQ(got->mode, c.want_mode) << c.width << "x" << c.height << " from " << c.mode;
  }
  // Neither value is applied when one of them can't be read, so a width never changes without its
  // height.
  EXPECT_FALSE(typed_capture_size("abc", "300", "medium")) << "one bad entry spoils both";
  EXPECT_FALSE(typed_capture_size("400", "", "medium"));
}

TEST(RangeSettings, ExtensionFontSizeAndLabels) {
  // An extension is held to 0..500, and text that isn't a number gives no value instead of 0.
  EXPECT_EQ(typed_extension("-5"), 0);
  EXPECT_EQ(typed_extension("501"), 500);
  EXPECT_EQ(typed_extension("120"), 120);
  EXPECT_EQ(typed_extension("x"), std::nullopt);
  // Sizes run from 3 to 15 and the clamp comes after the step, so 40 + 1 = 41 ends at 15.
  EXPECT_EQ(step_font_size(15, 1), 15);
  EXPECT_EQ(step_font_size(3, -1), 3);
  EXPECT_EQ(step_font_size(10, -1), 9);
  EXPECT_EQ(step_font_size(40, 1), 15) << "a size from the file outside the limits comes back inside";
  EXPECT_EQ(size_label(500, 600), "500×600");
  // The extension is counted on both sides: 500 + 2 * 120 = 740.
  EXPECT_EQ(total_label(500, 120), "总宽740px");
  // 2147483647 + 2 * 500 is past the range of a 32-bit int, so the sum has to be formed in a wider
  // type.
  EXPECT_EQ(total_label(2147483647, 500), "总宽2147484647px") << "no overflow for a width from the file";
}

}  // namespace
}  // namespace qv
