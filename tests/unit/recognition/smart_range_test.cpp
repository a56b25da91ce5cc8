#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "recognition/smart_range.h"

namespace qv {

namespace {

using Lines = std::vector<OcrLine>;

// A strip of the default geometry: the 400 px box at strip columns 400..800, 300 rows, reach 800, and the
// capture 280 px right of the strip's left edge.
constexpr StripGeometry kStrip{400, 800, 300, 800.0, -280, 0};

// Words of 8 px per character from x, `gap` px apart, on the row from `top` (16 px high).
Lines words(std::vector<std::string> texts, int x, int top, int gap = 8) {
  Lines out;
  for (const std::string& t : texts) {
    const int w = 8 * static_cast<int>(t.size());
    out.push_back({t, x, top, x + w, top + 16});
    x += w + gap;
  }
  return out;
}

Lines concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SmartRange, FollowsLinesThatTouchTheBox) {
  struct Case {
    const char* name;
    Lines items;
    StripGeometry geometry;
    Lines expected;
  };
  const Case cases[] = {
      // Starts in the box and runs on at word spacing 200 px beyond it: returned whole, in capture pixels, past
      // the capture's right edge.
      {"line followed right",
       words({"Open", "the", "recent", "projects", "folder", "and", "pick", "the", "one", "you", "want", "next",
              "to", "read"},
             420, 100),
       kStrip, {{"Open the recent projects folder and pick the one you want next to read", 140, 100, 700, 116}}},
      {"line followed left", words({"Choose", "a", "colour", "theme"}, 300, 100), kStrip,
       {{"Choose a colour theme", 20, 100, 188, 116}}},
      // Beyond the box, a gap above 4 characters (32 px) ends the following.
      {"wide gap stops the walk", concat({words({"Save"}, 760, 100), words({"Later"}, 830, 100)}), kStrip,
       {{"Save", 480, 100, 512, 116}}},
      {"phrases cut above 2 characters", concat({words({"Save", "all"}, 420, 100), words({"Close"}, 506, 100)}),
       kStrip, {{"Save all", 140, 100, 204, 116}, {"Close", 226, 100, 266, 116}}},
      // A reach of 200 px (a 100 px box): the walk stops at the first item starting beyond box right + 200.
      {"reach limits the walk",
       words({"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hhhh", "iiii", "jjjj"}, 420, 100),
       {400, 500, 300, 200.0, -280, 0}, {{"aaaa bbbb cccc dddd eeee ffff gggg hhhh", 140, 100, 452, 116}}},
      {"lines that miss the box are not returned",
       concat({words({"Inside"}, 450, 100), words({"Above", "left"}, 100, 40), words({"Below", "right"}, 820, 160)}),
       kStrip, {{"Inside", 170, 100, 218, 116}}},
      {"a gap of exactly 4 characters continues", concat({words({"Save"}, 760, 100), words({"Later"}, 824, 100)}),
       kStrip, {{"Save", 480, 100, 512, 116}, {"Later", 544, 100, 584, 116}}},
      {"a gap one pixel wider stops", concat({words({"Save"}, 760, 100), words({"Later"}, 825, 100)}), kStrip,
       {{"Save", 480, 100, 512, 116}}},
      // A reach of 188 px: leftwards the walk takes "cccc", whose right edge (212) lies exactly at box left minus
      // the reach, and stops at "bbbb".
      {"reach limits the walk leftwards",
       words({"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hhhh", "iiii"}, 100, 100),
       {400, 500, 300, 188.0, -280, 0}, {{"cccc dddd eeee ffff gggg hhhh iiii", -100, 100, 172, 116}}},
      // Rows of a two-column list 13 px apart, 11 px high, stay apart, each in left order.
      {"dense list rows",
       Lines{{"Size", 600, 100, 632, 111}, {"readme", 420, 113, 468, 124}, {"Name", 420, 100, 452, 111},
             {"12 KB", 600, 113, 640, 124}},
       kStrip,
       {{"Name", 140, 100, 172, 111}, {"Size", 320, 100, 352, 111}, {"readme", 140, 113, 188, 124},
        {"12 KB", 320, 113, 360, 124}}},
      // Centres 8 px apart are half a 16 px height: another row; 7 px apart: the same one.
      {"centre on the band edge", Lines{{"Left", 420, 100, 452, 116}, {"Right", 460, 108, 500, 124}}, kStrip,
       {{"Left", 140, 100, 172, 116}, {"Right", 180, 108, 220, 124}}},
      {"centre just inside the band", Lines{{"Left", 420, 100, 452, 116}, {"Right", 460, 107, 500, 123}}, kStrip,
       {{"Left Right", 140, 100, 220, 123}}},
      // The strip's rows start 10 px below the capture's top: items move down by 10.
      {"strip below the capture's top", words({"Lower"}, 450, 100), {400, 800, 300, 800.0, -280, 10},
       {{"Lower", 170, 110, 210, 126}}},
      {"band centre above the strip", words({"Cut"}, 450, -20), kStrip, {}},
      // Items that end where the box starts, or start where it ends, only touch it.
      {"touching the box's edges is not overlapping",
       Lines{{"Left", 368, 100, 400, 116}, {"Right", 800, 140, 840, 156}}, kStrip, {}},
      // Centres exactly on the strip's first and last rows belong to it.
      {"band centres on the strip's edge rows", Lines{{"Edge", 450, -8, 490, 8}, {"Foot", 450, 292, 490, 308}},
       kStrip, {{"Edge", 170, -8, 210, 8}, {"Foot", 170, 292, 210, 308}}},
      // Leftwards, each gap is measured to the item just right of it: "bbbb" lies 48 px (6 characters) left of
      // "cccc"; "zz" lies beyond the reach.
      {"leftward gaps are measured to the right neighbour",
       Lines{{"zz", 100, 100, 116, 116}, {"bbbb", 300, 100, 332, 116}, {"cccc", 380, 100, 412, 116},
             {"dddd", 420, 100, 452, 116}},
       {400, 500, 300, 188.0, -280, 0}, {{"cccc dddd", 100, 100, 172, 116}}},
      {"a leftward gap of exactly 4 characters continues",
       concat({words({"Open"}, 356, 100), words({"Save"}, 420, 100)}), kStrip,
       {{"Open", 76, 100, 108, 116}, {"Save", 140, 100, 172, 116}}},
      // A one-letter anchor: its character width is its own width.
      {"one-letter anchor", Lines{{"I", 792, 100, 800, 116}, {"agree", 820, 100, 860, 116}}, kStrip,
       {{"I", 512, 100, 520, 116}, {"agree", 540, 100, 580, 116}}},
      // "note" misses the box; its centre lies exactly 5 px above the followed line's top.
      {"collected on the margin above a followed line",
       concat({Lines{{"note", 850, 92, 866, 98}}, words({"Open", "recent", "files", "here"}, 700, 100)}), kStrip,
       {{"note", 570, 92, 586, 98}, {"Open recent files here", 420, 100, 596, 116}}},
      {"no items", {}, kStrip, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = analyse_strip(c.items, c.geometry);
    if (c.expected.empty()) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lines, c.expected);
  }
}

TEST(SmartRange, SmartWidthSpansTheFollowedLines) {
  const Lines items = concat({words({"Open", "the", "recent"}, 420, 100), words({"Left", "side"}, 360, 140)});
  const auto result = analyse_strip(items, kStrip);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->smart_width, (420 + 32 + 8 + 24 + 8 + 48) - 360);
  EXPECT_EQ(result->lines.size(), 2u);
}

TEST(SmartRange, CollectsItemsOfOtherBandsInsideAFollowedLine) {
  // "note" forms a band of its own that misses the box, but lies within the first band's followed extent and
  // its 5 px margin (the taller item stretches the band down to 121).
  const Lines items = concat({words({"Open", "recent", "files", "here"}, 700, 100),
                              Lines{{"Tall", 600, 101, 632, 121}, {"note", 850, 120, 866, 130}}});
  const auto result = analyse_strip(items, kStrip);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->lines, (Lines{{"Tall", 320, 101, 352, 121},
                                  {"Open recent files here", 420, 100, 596, 116},
                                  {"note", 570, 120, 586, 130}}));
}

TEST(SmartRange, PhraseSplitCutsAboveTheGapFactor) {
  EXPECT_EQ(split_line_by_gaps({}), Lines{});
  EXPECT_EQ(split_line_by_gaps({{"  Save ", 5, 6, 45, 20}}), (Lines{{"Save", 5, 6, 45, 20}}));
  // Texts are trimmed when joined; the box spans all items.
  EXPECT_EQ(split_line_by_gaps({{"world", 56, 0, 106, 22}, {"Hello ", 0, 2, 50, 20}}),
            (Lines{{"Hello world", 0, 0, 106, 22}}));
  // 10 px per character, threshold 20.
  const OcrLine hello{"Hello", 0, 0, 50, 20};
  EXPECT_EQ(split_line_by_gaps({hello, {"world", 70, 0, 120, 20}}).size(), 1u);  // exactly 20: not above
  EXPECT_EQ(split_line_by_gaps({hello, {"world", 71, 0, 121, 20}}).size(), 2u);
  EXPECT_EQ(split_line_by_gaps({hello, {"world", 56, 0, 106, 20}}, 0.5).size(), 2u);
  // One letter each, 10 px: the threshold is 20 px.
  EXPECT_EQ(split_line_by_gaps({{"a", 0, 0, 10, 20}, {"b", 31, 0, 41, 20}}).size(), 2u);
  // Items that start at the same column keep the engine's order.
  EXPECT_EQ(split_line_by_gaps({{"Hello", 0, 0, 50, 20}, {"world", 0, 0, 50, 20}}).front().text, "Hello world");
}

}  // namespace
}  // namespace qv
