// The pure steps of a hover job: line filter, "word" choice, truncation band, building the records of both paths.
#include <gtest/gtest.h>

#include "hover/line_filter.h"
#include "hover/nearest_line.h"
#include "hover/overlay_line.h"

namespace qv {
namespace {

TEST(LineFilter, KeepsEnglishLookingLinesOnly) {
  struct Case {
    const char* text;
    bool kept;
  };
  // The limits are shares of the length in code points: ideographs at most 0.8 of it, ASCII
  // letters at least 0.2. The rule against few different characters starts at five, and an inner
  // space adds to that length though not to the variety: "ab ab" fails where "abab" passes.
  const Case cases[] = {
      {"ok", true},
      {"a", false},
      {"  x \t", false},                  // one character once trimmed
      {"\xe3\x80\x80ok\xc2\xa0", true},   // ideographic and no-break spaces are trimmed too
      {"aaaaaa", false},                  // six equal characters
      {"abababa", false},                 // two alternating characters
      {"ab ab", false},                   // spaces do not count as a third character
      {"abab", true},                     // four characters: too short for that rule
      {"中文ab", true},                    // ideographs 2 <= 3.2, letters 2 >= 0.8
      {"中文中文a", true},                  // 4 <= 0.8 * 5 and 1 >= 0.2 * 5: in code points, not bytes
      {"中文中文中a", false},               // 5 ideographs > 4.8
      {"123456789a", false},              // letters 1 < 2
      {"12345 ab", true},
      {"\xc3\xa9\xc3\xa9", false},        // two accented letters, no ASCII letter
  };
  for (const auto& c : cases) {
    // The filter expects text that is already trimmed; with its blanks left on, "  x \t" would not
    // count as a single character.
    EXPECT_EQ(passes_line_filter(trim_text(c.text)), c.kept) << c.text;
  }
}

TEST(LineFilter, KeepsRecordsUnchangedAndReportsTheirHeads) {
  // The first record is kept with its blanks, since trimming serves the decision only and the
  // record passes on unchanged. "x" is too short and drops out.
  const std::vector<LineBox> lines = {{"  Save as  ", 1, 2, 3, 4},
                                      {"x", 0, 0, 1, 1},
                                      {"Abcdefghij 中文klmnopqrstuvwxyz", 5, 6, 7, 8}};
  const auto kept = filter_lines(lines);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].text, "  Save as  ");
  EXPECT_EQ(kept[0].bottom, 4);
  EXPECT_EQ(kept[1].left, 5);
  // The message trims each text and cuts it to 20 code points: ten letters, a space, two
  // ideographs and seven more letters. Cutting by bytes could split an ideograph.
  EXPECT_EQ(ocr_valid_message(kept), "[范围模式] OCR有效2行: ['Save as', 'Abcdefghij 中文klmnopq']");
}

TEST(TruncationBand, EdgesOfTheConfiguredBox) {
  struct Case {
    // A line counts as truncated when it comes within 5 px of either side of the box or lies
    // beyond it: left <= 125 or right >= 515. Text that close to the edge of the captured area may
    // continue outside it.
    int left, right;
    bool truncated;
  };
  // extend_left 120, width 400: the box spans columns 120..520.
  const Case cases[] = {{125, 300, true}, {126, 300, false}, {200, 515, true},
                        {200, 514, false}, {0, 60, true},    {530, 600, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_truncated(c.left, c.right, 120, 400), c.truncated) << c.left << ".." << c.right;
  }
}

TEST(NearestLine, NearestCentreWinsAndTheEarlierOnATie) {
  const std::vector<LineBox> lines = {
      {"Left", 0, 10, 20, 30},    // centre (10, 20)
      {"Right", 80, 10, 100, 30}, // centre (90, 20)
      {"Below", 40, 50, 60, 70},  // centre (50, 60)
  };
  struct Case {
    int x, y;
    size_t index;
    double distance;
  };
  // Distances run from the mouse to the centre of a line, not to its edge. For (13, 24) and the
  // centre (10, 20) the offsets are 3 and 4, which gives 5.
  const Case cases[] = {
      {13, 24, 0, 5.0},
      {90, 20, 1, 0.0},
      {50, 57, 2, 3.0},
      {50, 20, 0, 40.0},  // Left, Right and Below all 40 px away: the first stays
  };
  for (const auto& c : cases) {
    const NearestLine n = nearest_line(lines, c.x, c.y);
    EXPECT_EQ(n.index, c.index) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(n.distance, c.distance);
  }
  // The text is trimmed for the message and the distance appears without decimals, here 2.5 as 2.
  EXPECT_EQ(nearest_line_message({" Save ", 0, 0, 10, 10}, 50, 20, 2.5), "[单行模式] 鼠标(50,20) 最近词: 'Save' 距离2px");
}

TEST(OverlayLines, InteractionPathKeepsTheTrimmedSourceAsDisplay) {
  // With the box at columns 120 to 520, a left edge of 130 is clear of the 5 px band and 121 is
  // inside it, so only "Close all" is marked.
  const auto lines = interaction_lines({{" Open ", 130, 5, 200, 20}, {"Close all", 121, 30, 300, 45}}, 120, 400);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].source_text, "Open");
  EXPECT_EQ(lines[0].display_text, "Open");
  EXPECT_FALSE(lines[0].truncated);
  EXPECT_TRUE(lines[1].truncated);
}

TEST(OverlayLines, ResultPathKeepsLinesWithAUsableTranslation) {
  const std::vector<LineBox> lines = {
      {"Open", 130, 5, 200, 20}, {"Save", 130, 25, 200, 40}, {"Close", 130, 45, 200, 60}, {"Quit", 130, 65, 200, 80}};
  // The cleaner drops one translation entirely; the batch came back one entry short.
  const CleanFn clean = [](const std::string& t) { return t == "噪声" ? std::string() : trim_text(t); };
  // Four lines meet three translations. The second is empty, the third is cleaned away and the
  // fourth line has no entry, so one result remains; the short batch must not be read past its
  // end.
  const auto usable = cleaned_translations({" 打开 ", "", "噪声"}, lines.size(), clean);
  ASSERT_EQ(usable.size(), 1u);
  // Each result carries the index of its line, because its own position in the list no longer
  // matches once entries are dropped.
  const OverlayLine made = result_line(lines[usable[0].index], usable[0].text, 120, 400);
  EXPECT_EQ(made.source_text, "Open");
  EXPECT_EQ(made.display_text, "打开");
  EXPECT_EQ(made.top, 5);
  EXPECT_FALSE(made.truncated);
  EXPECT_TRUE(result_line({"Close all", 121, 30, 300, 45}, "全部关闭", 120, 400).truncated);

  int asked = 0;
  // The first question is answered no and the second yes, so the walk makes one line and stops
  // before the next entry.
  const StopFn stop_after_first = [&] { return ++asked > 1; };
  const auto cut = cleaned_translations({"打开", "保存", "关闭", "退出"}, lines.size(), clean, stop_after_first);
  ASSERT_EQ(cut.size(), 1u) << "a cancelled walk keeps the lines made so far";
  EXPECT_EQ(cut[0].text, "打开");

  // Entries 0 and 2 are blank, yet the survivors keep the indexes 1 and 3. Renumbering them would
  // put the translations on the wrong lines.
  const auto eager = cleaned_translations({"", "保存", "  ", "退出"}, 4, clean);
  ASSERT_EQ(eager.size(), 2u);
  EXPECT_EQ(eager[0].index, 1u);
  EXPECT_EQ(eager[1].index, 3u);
}

TEST(ContentSignature, EqualOnlyForTheSameLinesAtTheSameOrigin) {
  const std::vector<OverlayLine> shown = {{"Open", "打开", 1, 2, 3, 4, false}, {"Save", "保存", 5, 6, 7, 8, true}};
  // The signature covers the origin, the number of lines, and each line's box and display text, so
  // a change in one of these means that the overlay has to be drawn again.
  const ContentSignature sig = content_signature(shown, 100, 200);
  EXPECT_EQ(content_signature(shown, 100, 200), sig);
  EXPECT_NE(content_signature(shown, 101, 200), sig);
  auto moved = shown;
  moved[1].bottom = 9;
  EXPECT_NE(content_signature(moved, 100, 200), sig);
  auto retranslated = shown;
  retranslated[0].display_text = "打开文件";
  EXPECT_NE(content_signature(retranslated, 100, 200), sig);
  auto fewer = shown;
  fewer.pop_back();
  EXPECT_NE(content_signature(fewer, 100, 200), sig);
  // Here only the source text changes, and the signature must stay equal.
  auto source_only = shown;
  source_only[0].source_text = "Opened";
  EXPECT_EQ(content_signature(source_only, 100, 200), sig) << "the source text is not part of what is shown";
}

}  // namespace
}  // namespace qv
