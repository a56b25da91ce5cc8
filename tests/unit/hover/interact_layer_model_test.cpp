/*
 * Pins down the geometry and hover state of a layer laid over text lines. show() turns
 * capture-relative lines into screen rectangles and a canvas; hit_test(), is_in_area() and
 * on_mouse_move() then answer in screen coordinates, while line boxes, dot centres and text
 * placements count from the canvas's top-left corner. hide() empties what the layer publishes, so
 * the pointer queries find nothing afterwards. Many of the expected numbers derive from the two
 * lines of kLines shown at (100, 200), so moving those lines means reworking them.
 */
#include "hover/interact_layer_model.h"

#include <gtest/gtest.h>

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

// Text starts 6 px right of the line box, 102 + 6 = 108, or 11 px right of the dot's centre, 110 +
// 11 = 121, and level with the top of the line. Until a translation is set the hover text is the
// placeholder "...", and an index without a line gets no placement.
TEST(InteractLayerModel, TranslationTextBesideTheLineOrItsDot) {
  Shown highlight(LayerKind::highlight);
  Shown dot(LayerKind::dot);
  EXPECT_EQ(highlight.hover_text(0), "...");
  highlight.set_translation(0, "打开文件");
  EXPECT_EQ(highlight.hover_text(0), "打开文件");
  EXPECT_EQ(highlight.translation_placement(0, "打开文件"), (TextPlacement{108, 2, "打开文件"}));
  EXPECT_EQ(dot.translation_placement(0, "打开文件"), (TextPlacement{121, 2, "打开文件"}));
  EXPECT_EQ(highlight.translation_placement(2, "x"), std::nullopt);

  const auto marks = highlight.mark_truncated({1, 7});
  EXPECT_EQ(marks, (std::vector<TextPlacement>{{-2, 28, "..."}})) << "a mark left of the window's 2 px margin";
  EXPECT_TRUE(highlight.is_truncated(7));
  EXPECT_EQ(highlight.translation_placement(1, "保存"), (TextPlacement{88, 22, "保存..."}));
  EXPECT_EQ(highlight.translation_placement(1, "...").value().text, "...") << "the placeholder gets no second mark";
}

// The canvas needs the text's extent plus 4 px: 100 just fits into 104, and 101 asks for 105. The
// new width is remembered, so 90 changes nothing and 103 grows it from 105 to 107.
TEST(InteractLayerModel, CanvasWidensForLongTextAndNeverNarrows) {
  Shown model(LayerKind::highlight);  // canvas 104 wide
  EXPECT_EQ(model.widen_for(100), std::nullopt);
  EXPECT_EQ(model.widen_for(101), 105);
  EXPECT_EQ(model.widen_for(90), std::nullopt);
  EXPECT_EQ(model.widen_for(103), 107);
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
  // The last field is the truncation flag. interact_lines() does not carry it over, so
  // truncated_indices() reports it separately, as positions in the same job list.
  const std::vector<OverlayLine> job = {{"Open", "Open", 1, 2, 3, 4, false}, {"Save", "Save", 5, 6, 7, 8, true}};
  const auto lines = interact_lines(job);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "Save");
  EXPECT_EQ(lines[1].bottom, 8);
  EXPECT_EQ(truncated_indices(job), (std::vector<size_t>{1}));
}

}  // namespace
}  // namespace qv
