#include "hover/interact_layer_model.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace qv {
namespace {

// Two lines relative to the capture at (100, 200): on screen (110,220)-(210,235) and (110,240)-(190,252).
const std::vector<InteractLine> kLines = {{"Open file", 10, 20, 110, 35}, {"Save", 10, 40, 90, 52}};

// A layer of `kind` showing `lines` for a capture at (100, 200).
struct Shown : InteractLayerModel {
  // Showing in the constructor lets a test hold a const model that already has its lines. The
  // layout show() returns is dropped here, so tests that check it call show() themselves.
  explicit Shown(LayerKind kind, std::vector<InteractLine> lines = kLines) : InteractLayerModel(kind) {
    show(std::move(lines), 100, 200);
  }
};

// With an even count the upper of the two middle heights is the median: {8, 40} in either order
// gives 40 / 2 = 20. Halves are cut to whole pixels, 9 / 2 = 4, and the margin never drops below
// 4, which is why a single height of 6 gives 4 and not 3.
TEST(InteractLayerLayout, BottomMarginIsHalfTheMedianHeight) {
  struct Case {
    std::vector<int> heights;
    int margin;
  };
  const Case cases[] = {{{10, 12, 30}, 6}, {{8, 40}, 20}, {{40, 8}, 20}, {{6}, 4}, {{5, 9, 9, 100}, 4}};
  for (const auto& c : cases) {
    std::vector<InteractLine> lines;
    // The top is 0, so the bottom coordinate is the line's height.
    for (int h : c.heights) lines.push_back({"ab", 0, 0, 10, h});
    EXPECT_EQ(InteractLayerModel::bottom_margin(lines), c.margin) << c.heights.size() << " lines";
  }
}

TEST(InteractLayerLayout, CanvasHoldsTheLinesAndTheDotColumn) {
  InteractLayerModel highlight(LayerKind::highlight);
  // The heights are 15 and 12, the upper median 15 and its half 7, so the bottom edge is 252 + 2 +
  // 7 = 261.
  const auto h = highlight.show(kLines, 100, 200);
  ASSERT_TRUE(h);
  // left and top 2 px out, right 2 px (highlight) or 16 px (dot), bottom 2 px plus half the median height 15.
  EXPECT_EQ(h->window, (BoxRect{108, 218, 212, 261}));
  // Boxes count from the window's corner (108, 218): the first line's left is 110 - 108 = 2 and
  // its bottom 235 - 218 = 17.
  EXPECT_EQ(h->line_boxes, (std::vector<BoxRect>{{2, 2, 102, 17}, {2, 22, 82, 34}}));
  EXPECT_TRUE(h->dot_centres.empty());

  InteractLayerModel dot(LayerKind::dot);
  const auto d = dot.show(kLines, 100, 200);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->window, (BoxRect{108, 218, 226, 261}));
  EXPECT_EQ(d->width(), 118);
  EXPECT_EQ(d->height(), 43);
  // A dot sits 8 px right of its line at half the line's height: 102 + 8 = 110 and (2 + 17) / 2 =
  // 9, cut to a whole pixel.
  EXPECT_EQ(d->dot_centres, (std::vector<Point>{{110, 9}, {90, 28}}));
}

TEST(InteractLayerLayout, EmptyListLaysOutNothing) {
  // The model starts out visible with kLines, and (150, 227) lies on its first line. The checks
  // below therefore prove that an empty show() clears the old layer instead of leaving it up.
  Shown model(LayerKind::highlight);
  EXPECT_FALSE(model.show({}, 0, 0));
  EXPECT_FALSE(model.visible());
  EXPECT_FALSE(model.is_in_area(150, 227));
}

// A dot is hit up to 8 px from its centre in both directions. The first centre is (108 + 110, 218
// + 9) = (218, 227) on screen, so its box is (210,219)-(226,235) and touches the line only along x
// = 210. A dot layer ignores the line itself, and -1 means nothing is hit.
TEST(InteractLayerHitTest, LinesOrDotsEdgesIncluded) {
  const Shown highlight(LayerKind::highlight);
  const Shown dot(LayerKind::dot);
  struct Case {
    const char* name;
    int x, y;
    int highlight_hit;
    int dot_hit;
  };
  const Case cases[] = {
      {"top-left corner", 110, 220, 0, -1},
      {"bottom-right corner, also the dot box's", 210, 235, 0, 0},
      {"1 px right of the line", 211, 235, -1, 0},
      {"second line", 150, 245, 1, -1},
      {"between the lines", 150, 237, -1, -1},
      {"first dot's centre", 218, 227, -1, 0},
      {"first dot's hit box corner", 226, 235, -1, 0},
      {"outside the dot box", 227, 227, -1, -1},
      {"second dot", 198, 246, -1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(highlight.hit_test(c.x, c.y), c.highlight_hit) << c.name;
    EXPECT_EQ(dot.hit_test(c.x, c.y), c.dot_hit) << c.name;
  }
  // Relative to the capture the probe is (45, 15), which lies inside both boxes.
  const Shown overlapping(LayerKind::highlight, {{"Open", 0, 0, 50, 20}, {"Open recent", 40, 10, 120, 30}});
  EXPECT_EQ(overlapping.hit_test(145, 215), 0) << "where lines overlap the earlier one wins";
}

TEST(InteractLayerAreaTest, UnionOfTheLinesGrownByTen) {
  const Shown highlight(LayerKind::highlight);
  const Shown dot(LayerKind::dot);
  struct Case {
    int x, y;
    bool inside;
  };
  // Union (110,220)-(210,252).
  const Case cases[] = {{100, 210, true}, {220, 262, true}, {99, 230, false}, {221, 230, false},
                        {150, 209, false}, {150, 263, false}, {150, 237, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(highlight.is_in_area(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(dot.is_in_area(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  // The dot box ends at x = 226 but the area at 210 + 10 = 220, so x = 224 is in one and not in
  // the other.
  EXPECT_EQ(dot.hit_test(224, 227), 0);
  EXPECT_FALSE(dot.is_in_area(224, 227)) << "a dot's hit box reaching past the area is not part of it";
}

// A range mark drawn generously around its lines: the pointer travels inside the drawn region towards the text.
TEST(InteractLayerAreaTest, RangeMarkRegionBelongsToTheArea) {
  InteractLayerModel mark(LayerKind::highlight);
  // The region is given in screen coordinates and is not shifted by the capture position as the
  // lines are. (300, 300) lies far outside the grown union of the lines, which ends at (220, 262),
  // so only the region can let it in.
  mark.show(kLines, 100, 200, BoxRect{60, 150, 400, 330});
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{400, 330, true}, {60, 150, true},  {150, 227, true}, {300, 300, true},
                        {401, 300, false}, {300, 331, false}, {59, 227, false}, {200, 149, false}};
  for (const auto& c : cases) EXPECT_EQ(mark.is_in_area(c.x, c.y), c.inside) << c.x << "," << c.y;
  mark.hide();
  EXPECT_FALSE(mark.is_in_area(300, 300)) << "a hidden mark holds no area";
}

// A HoverChange holds the index left and the index entered, with -1 for no line. A move that stays
// on the same line, or stays off the lines, yields nullopt, so a caller has nothing to redraw.
TEST(InteractLayerModel, HoverDispatchReportsOnlyChanges) {
  Shown model(LayerKind::highlight);
  EXPECT_EQ(model.on_mouse_move(150, 225), (HoverChange{-1, 0}));
  EXPECT_EQ(model.on_mouse_move(160, 226), std::nullopt);
  EXPECT_EQ(model.on_mouse_move(150, 245), (HoverChange{0, 1}));
  EXPECT_EQ(model.on_mouse_move(150, 237), (HoverChange{1, -1}));
  EXPECT_EQ(model.on_mouse_move(150, 237), std::nullopt);
  EXPECT_EQ(model.hover_index(), -1);
  model.on_mouse_move(150, 245);
  model.hide();
  EXPECT_EQ(model.hover_index(), -1);
  EXPECT_EQ(model.on_mouse_move(150, 225), std::nullopt) << "a hidden layer ignores moves";
}

TEST(InteractLayerModel, TranslationTextBesideTheLineOrItsDot) {
  Shown highlight(LayerKind::highlight);
  Shown dot(LayerKind::dot);
  EXPECT_EQ(highlight.hover_text(0), "...");
  highlight.set_translation(0, "打开文件");
  EXPECT_EQ(highlight.hover_text(0), "打开文件");
  EXPECT_EQ(highlight.translation_placement(0, "打开文件"), (TextPlacement{108, 2, "打开文件"}));
  EXPECT_EQ(dot.translation_placement(0, "打开文件"), (TextPlacement{121, 2, "打开文件"}));
  EXPECT_EQ(highlight.translation_placement(2, "x"), std::nullopt);

  const auto marks = highlight.mark_truncated({1, 2, 7});
  EXPECT_EQ(marks, (std::vector<TextPlacement>{{-2, 28, "..."}})) << "a mark left of the window's 2 px margin";
  EXPECT_TRUE(highlight.is_truncated(7));
  EXPECT_EQ(highlight.translation_placement(1, "保存"), (TextPlacement{88, 22, "保存..."}));
  EXPECT_EQ(highlight.translation_placement(1, "...").value().text, "...") << "the placeholder gets no second mark";
}

// 10 px a character, 16 px a line; wrapped text breaks after as many characters as the width holds.
ItemSize fake_measure(const std::string& text, int wrap) {
  const int n = int(utf8::length(text));
  const int per_line = wrap > 0 ? std::max(wrap / 10, 1) : std::max(n, 1);
  return {std::min(n, per_line) * 10, (n + per_line - 1) / per_line * 16};
}

// The layer's window starts as {108, 218, 212, 261}; line 0 spans x 110..210 at y 220.
TEST(InteractLayerModel, TranslationStaysOnItsLinesMonitor) {
  const std::string chars30(30 * 3, 'x');  // ASCII: 90 characters
  struct Case {
    const char* name;
    LayerKind kind;
    std::vector<InteractLine> lines;
    std::vector<Rect> monitors;
    std::string text;
    LayerText want;
  };
  const std::vector<InteractLine> seam_line = {{"Save all open documents", 910, 20, 1158, 35}};  // x 1010..1258
  const Case cases[] = {
      {"right of the line when it fits", LayerKind::highlight, kLines, {{0, 0, 1280, 800}}, "打开文件",
       {{108, 2, "打开文件"}, 0, {40, 16}, {0, 0}, BoxRect{108, 218, 260, 261}}},
      {"no monitors known: no bound", LayerKind::highlight, kLines, {}, std::string(2400 * 3, 'x'),
       {{108, 2, std::string(2400 * 3, 'x')}, 0, {72000, 16}, {0, 0}, BoxRect{108, 218, 72220, 261}}},
      {"left of the line at the monitor's right edge", LayerKind::highlight, kLines, {{0, 0, 250, 800}}, "打开文件",
       {{0, 2, "打开文件"}, 0, {40, 16}, {44, 0}, BoxRect{64, 218, 212, 261}}},
      {"a dot's text flips the same way", LayerKind::dot, kLines, {{0, 0, 250, 800}}, "打开文件",
       {{0, 2, "打开文件"}, 0, {40, 16}, {44, 0}, BoxRect{64, 218, 226, 261}}},
      {"right of the line, ending just at the edge's margin", LayerKind::highlight, kLines, {{0, 0, 260, 800}},
       "打开当前", {{108, 2, "打开当前"}, 0, {40, 16}, {0, 0}, BoxRect{108, 218, 260, 261}}},
      {"flips left just before the edge's margin", LayerKind::highlight, kLines, {{0, 0, 258, 800}}, "打开当前",
       {{0, 2, "打开当前"}, 0, {40, 16}, {44, 0}, BoxRect{64, 218, 212, 261}}},
      {"left of the line, just inside the left margin", LayerKind::highlight, kLines, {{0, 0, 250, 800}},
       "打开当前的文件并保存", {{0, 2, "打开当前的文件并保存"}, 0, {100, 16}, {104, 0}, BoxRect{4, 218, 212, 261}}},
      {"kept below the monitor's top margin", LayerKind::highlight, kLines, {{0, 219, 1280, 600}}, "打开文件",
       {{108, 5, "打开文件"}, 0, {40, 16}, {0, 0}, BoxRect{108, 218, 260, 261}}},
      {"the left side would pass the monitor's left margin", LayerKind::highlight, kLines, {{5, 0, 245, 800}},
       "打开当前的文件并保存", {{38, 2, "打开当前的文件并保存"}, 0, {100, 16}, {0, 0}, BoxRect{108, 218, 250, 261}}},
      {"against the right edge when neither side has room", LayerKind::highlight, kLines, {{0, 0, 250, 800}},
       "打开当前的文件并保存它", {{28, 2, "打开当前的文件并保存它"}, 0, {110, 16}, {0, 0}, BoxRect{108, 218, 250, 261}}},
      {"wrapped when wider than the monitor", LayerKind::highlight, kLines, {{0, 0, 250, 800}}, chars30.substr(0, 30),
       {{0, 2, chars30.substr(0, 30)}, 242, {240, 32}, {102, 0}, BoxRect{6, 218, 250, 261}}},
      {"cut with an ellipsis when taller than the monitor", LayerKind::highlight, kLines, {{0, 200, 250, 70}},
       std::string(100, 'x'), {{0, 0, std::string(71, 'x') + "…"}, 242, {240, 48}, {102, 0}, BoxRect{6, 218, 250, 270}}},
      {"two monitors: kept on the left one, left of the line", LayerKind::highlight, seam_line,
       {{0, 0, 1280, 800}, {1280, 0, 1280, 800}}, "保存所有打开的文档",
       {{0, 2, "保存所有打开的文档"}, 0, {90, 16}, {94, 0}, BoxRect{914, 218, 1260, 244}}},
      {"one wide screen: right of the same line", LayerKind::highlight, seam_line, {{0, 0, 2560, 800}},
       "保存所有打开的文档", {{256, 2, "保存所有打开的文档"}, 0, {90, 16}, {0, 0}, BoxRect{1008, 218, 1358, 244}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InteractLayerModel model(c.kind);
    model.set_work_areas(c.monitors);
    model.show(c.lines, 100, 200);
    const auto got = model.fit_translation(0, c.text, fake_measure);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->place, c.want.place);
    EXPECT_EQ(got->wrap_width, c.want.wrap_width);
    EXPECT_EQ(got->size, c.want.size);
    EXPECT_EQ(got->shift, c.want.shift);
    EXPECT_EQ(got->window, c.want.window);
    EXPECT_EQ(model.fit_translation(5, c.text, fake_measure), std::nullopt);
  }
}

// Tk may report a wrapped text a few pixels wider than its wrap length: it still starts inside the monitor.
TEST(InteractLayerModel, WrappedTextMeasuredWiderStaysInsideTheLeftMargin) {
  InteractLayerModel model(LayerKind::highlight);
  model.set_work_areas({{0, 0, 250, 800}});
  model.show(kLines, 100, 200);
  const auto got = model.fit_translation(0, std::string(30, 'x'), [](const std::string& t, int wrap) {
    return wrap > 0 ? ItemSize{wrap + 3, 32} : fake_measure(t, 0);
  });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->wrap_width, 242);
  EXPECT_EQ(got->place.x + got->window->left, 4);
}

// Without a measurement the guess still wraps, so a long text is cut to the monitor, not to "…" alone.
TEST(TextFit, EstimateWrapsLikeAMeasurement) {
  EXPECT_EQ(estimated_size("打开文件", 10, 0), (ItemSize{40, 12}));
  EXPECT_EQ(estimated_size("打开文件", 10, 25), (ItemSize{20, 24}));
  const FittedText fit = fit_text(std::string(300, 'x'), 200, 60, [](const std::string& t, int wrap) {
    return estimated_size(t, 10, wrap);
  });
  EXPECT_EQ(fit.wrap_width, 200);
  EXPECT_EQ(fit.text, std::string(99, 'x') + "…") << "five lines of twenty";
  EXPECT_EQ(fit.size, (ItemSize{200, 60}));
}

TEST(InteractLayerModel, WindowGrowsForTextAndNeverShrinks) {
  Shown model(LayerKind::highlight);  // window {108, 218, 212, 261}
  ASSERT_TRUE(model.fit_translation(0, "打开当前的文件", fake_measure));  // to x 216 + 70 + 4
  const auto shorter = model.fit_translation(0, "打开", fake_measure);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->window, std::nullopt);
  EXPECT_EQ(shorter->place, (TextPlacement{108, 2, "打开"}));
}

// The mask reaches 1 px past the text on each side: 10 + 30 + 1 = 41 and 5 + 12 + 1 = 18. Without
// a measured size the same border goes round an estimate, here 18 by 10 px.
TEST(InteractLayerModel, MaskBoxFromMeasureOrEstimate) {
  EXPECT_EQ(InteractLayerModel::mask_box(10, 5, ItemSize{30, 12}, "打开", 10), (BoxRect{9, 4, 41, 18}));
  EXPECT_EQ(InteractLayerModel::mask_box(10, 5, std::nullopt, "打开", 10), (BoxRect{9, 4, 29, 16}));
}

// hide() publishes a new, empty snapshot and leaves the earlier one untouched. A reader that
// fetched the old one can finish its hit test on a consistent set of rectangles; changing the
// snapshot in place would break that.
TEST(InteractLayerModel, HookKeepsTheSnapshotItReadAcrossAHide) {
  Shown model(LayerKind::highlight);
  const auto before = model.published();
  model.hide();
  EXPECT_FALSE(model.visible());
  EXPECT_FALSE(model.is_in_area(150, 225));
  EXPECT_TRUE(model.published()->rects.empty());
  ASSERT_EQ(before->rects.size(), 2u);
  EXPECT_TRUE(before->is_in_area(150, 225));
}

TEST(InteractLayerModel, HoverJobLinesDropTheirDisplayText) {
  const std::vector<OverlayLine> job = {
      {"Open", "Open", 1, 2, 3, 4, true}, {"Save", "Save", 5, 6, 7, 8, false}, {"Quit", "Quit", 9, 9, 9, 9, true}};
  const auto lines = interact_lines(job);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, "Save");
  EXPECT_EQ(lines[1].bottom, 8);
  EXPECT_EQ(truncated_indices(job), (std::vector<size_t>{0, 2}));
}

}  // namespace
}  // namespace qv
