#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "recognition/smart_range.h"

namespace qv {

void PrintTo(const Span& s, std::ostream* os) { *os << "[" << s.start << ", " << s.end << ")"; }

namespace {

using Lines = std::vector<OcrLine>;

TEST(SmartRange, ChunkWidthLimitGrowsWithTheStripHeight) {
  const std::pair<int, int> cases[] = {{300, 1200}, {160, 1198}, {100, 730}, {50, 340}, {10, 100}, {0, 100}};
  for (auto [height, limit] : cases) EXPECT_EQ(chunk_width_limit(height), limit) << height;
}

// A white strip with dark columns [start, end) for each span.
cv::Mat strip(int width, int height, const std::vector<Span>& dark, cv::Vec3b ink = {20, 20, 20}) {
  cv::Mat rgb(height, width, CV_8UC3, cv::Scalar(250, 250, 250));
  for (const Span& s : dark) rgb(cv::Rect(s.start, height / 2, s.end - s.start, 1)).setTo(cv::Scalar(ink[0], ink[1], ink[2]));
  return rgb;
}

TEST(SmartRange, TextPiecesFollowTheDarkColumns) {
  struct Case {
    const char* name;
    cv::Mat rgb;
    int limit;
    std::vector<Span> pieces;
  };
  const Case cases[] = {
      {"no dark column", strip(1300, 50, {}), 340, {}},
      {"mean grey 180 is not dark", strip(1300, 50, {{100, 200}}, {180, 180, 180}), 340, {}},
      {"mean grey just below 180 is", strip(1300, 50, {{100, 200}}, {180, 180, 179}), 340, {{50, 250}}},
      {"199 light columns apart: merged", strip(1300, 50, {{100, 150}, {349, 400}}), 1000, {{50, 450}}},
      {"200 light columns apart: separate", strip(1300, 50, {{100, 150}, {350, 400}}), 1000, {{50, 200}, {300, 450}}},
      {"widening stops at the strip's ends", strip(1300, 50, {{10, 40}, {1280, 1300}}), 340, {{0, 90}, {1230, 1300}}},
      {"exactly limit + 50 wide: one piece", strip(1300, 50, {{50, 340}}), 340, {{0, 390}}},
      {"wider: chunks overlapping by 50", strip(1300, 50, {{0, 1000}}), 340,
       {{0, 390}, {340, 730}, {680, 1050}, {1020, 1050}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_text_pieces(c.rgb, c.limit), c.pieces);
  }
}

TEST(SmartRange, RepeatedItemsAreThoseWithTheSameLeftAndText) {
  const OcrLine a{"Save", 10, 0, 40, 20}, same_left_lower{"Save", 10, 30, 40, 50}, other_left{"Save", 12, 0, 42, 20};
  EXPECT_EQ(drop_repeated_items({a, same_left_lower, other_left}), (Lines{a, other_left}));
}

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
      {"band centre above the strip", words({"Cut"}, 450, -20), kStrip, {}},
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
  // its 5 px margin (the tall item stretches the band down to 141).
  const Lines items = concat({words({"Open", "recent", "files", "here"}, 700, 100),
                              Lines{{"Tall", 600, 101, 632, 141}, {"note", 850, 126, 866, 136}}});
  const auto result = analyse_strip(items, kStrip);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->lines, (Lines{{"Tall", 320, 101, 352, 141},
                                  {"Open recent files here", 420, 100, 596, 116},
                                  {"note", 570, 126, 586, 136}}));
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
}

}  // namespace
}  // namespace qv
