// Texts of the float commands and the range mark's line choice.
#include "screenshot/float_texts.h"

#include <gtest/gtest.h>

#include "screenshot/range_mark_lines.h"

namespace qv {
namespace {

// Only the top decides the order, so the sort has to be stable: "第二a" stays ahead of "第二b"
// although it lies further right.
TEST(FloatTexts, TranslationsAreCopiedTopLineFirst) {
  const std::vector<OverlayText> arrived{
      {"第三", 0, 50, 1, 1, 9}, {"第一", 0, 10, 1, 1, 9}, {"第二a", 5, 30, 1, 1, 9}, {"第二b", 0, 30, 1, 1, 9}};
  EXPECT_EQ(joined_by_top(arrived), "第一\n第二a\n第二b\n第三") << "equal tops keep their order of arrival";
  EXPECT_EQ(joined_by_top({}), "");
}

// Menu labels keep 40 code points and copy hints 30, and the dots appear only when something was
// cut. Each "字" takes three bytes in UTF-8, so a cut by bytes would fail here.
TEST(FloatTexts, LabelsAndHintsCutAtCodePoints) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "字";
  std::string forty, thirty;
  for (int i = 0; i < 40; ++i) forty += "字";
  for (int i = 0; i < 30; ++i) thirty += "字";
  EXPECT_EQ(menu_entry_label(3, fifty), "3. " + forty + "...");
  EXPECT_EQ(menu_entry_label(1, forty), "1. " + forty);
  EXPECT_EQ(copy_hint_text(&fifty), "已复制：" + thirty + "...");
  EXPECT_EQ(copy_hint_text(&thirty), "已复制：" + thirty);
  EXPECT_EQ(copy_hint_text(nullptr), "已选中，Ctrl+C复制");
  // Unlike the hint, the console line ends in dots even when the text is short enough to be shown
  // whole.
  EXPECT_EQ(copied_console_line("保存"), "[截图翻译] 已复制: 保存...");
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 125 and 0 stand for January 2025.
  t.tm_year = 125, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 23, t.tm_sec = 5;
  EXPECT_EQ(proposed_file_name(t), "Quorvantis_20250131_142305.png");
}

// A letter is bound in both cases whatever case the setting uses, because the key sequences tell
// "q" from "Q". A name that maps to no known key yields an empty list, so nothing is bound for it.
TEST(FloatTexts, ToolKeysTakeThePartAfterTheLastPlus) {
  EXPECT_EQ(tool_key_name("alt+q"), "q");
  EXPECT_EQ(tool_key_name("shift+ctrl+alt+f5"), "f5");
  EXPECT_EQ(tool_key_name("x"), "x");
  EXPECT_EQ(tool_key_name(""), "");
  struct Case {
    const char* name;
    std::vector<std::string> sequences;
  } cases[] = {
      {"q", {"<Alt-q>", "<Alt-Q>"}},
      {"X", {"<Alt-x>", "<Alt-X>"}},
      {"1", {"<Alt-Key-1>"}},  // <Alt-1> would be Alt with mouse button 1
      {"f5", {"<Alt-F5>"}},
      {"f13", {}},
      {"f9999999999", {}},  // too long to be a function key, never a number to parse
      {"space", {"<Alt-space>"}},
      {"enter", {"<Alt-Return>"}},
      {"backspace", {"<Alt-BackSpace>"}},
      {"", {}},
      {"é", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tool_key_sequences(c.name), c.sequences) << c.name;
  // The assertion stops the test before the fixed indices below could read past a shorter table.
  // Those indices also pin the order of the tools.
  ASSERT_EQ(annotation_tools().size(), 12u);
  EXPECT_STREQ(annotation_tools()[3].tool, "recolor");
  EXPECT_STREQ(annotation_tools()[11].label, "选择(S)");
}

// The limit is exclusive: 6 of 10 is exactly 60% and stays, 7 of 10 goes. Trimming changes the
// text only, as the box keeps its coordinates, and a text that is blank after trimming is dropped.
TEST(RangeMarkLines, ItemsOfMoreThanSixtyPercentIdeographsAreDropped) {
  const auto lines = range_mark_lines({{"  Open File ", 1, 2, 3, 4},
                                       {"一二三四五六abcd", 5, 6, 7, 8},   // 6 of 10 stay
                                       {"一二三四五六七abc", 0, 0, 1, 1},  // 7 of 10 go
                                       {"   ", 0, 0, 1, 1}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Open File");
  EXPECT_EQ(lines[0].right, 3);
  EXPECT_EQ(lines[1].text, "一二三四五六abcd");
}

}  // namespace
}  // namespace qv
