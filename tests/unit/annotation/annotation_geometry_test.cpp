// Where annotations go: the view mapping, call-out geometry, drawing sizes at a zoom and hit tests.
#include <gtest/gtest.h>

#include "annotation/annotation_tools.h"
#include "annotation/callout_geometry.h"
#include "annotation/hit_test.h"
#include "annotation/item_metrics.h"
#include "annotation/toolbar_placement.h"
#include "annotation/view_mapping.h"

namespace qv {
namespace {

// The default tolerance suits expected values rounded to one decimal.
void expect_near(PointF actual, PointF expected, double tolerance = 0.05) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(ViewMapping, KeepsItemsOnTheSameImageContentAtEveryZoom) {
  ViewMapping view;
  view.set(5.0, 0, 100, 80);
  // Canvas points are divided by the zoom: 10 / 5 = 2, and below 50 / 5 = 10 and 30 / 5 = 6.
  EXPECT_EQ(view.to_img(10, 10), (PointF{2, 2}));
  EXPECT_EQ(view.to_img(50, 30), (PointF{10, 6}));
  view.set(0.3, 0);
  EXPECT_EQ(view.img_w, 100) << "a size of 0 keeps the stored one";
  expect_near(view.to_canvas(10, 6), {3, 1.8}, 1e-9);
  // A zoom of 0.01 is raised to the minimum of 0.1; the 12 is the height of the banner.
  view.set(0.01, 12);
  EXPECT_DOUBLE_EQ(view.zoom, 0.1);
  expect_near(view.to_img(view.to_canvas(7.25, 3.5)), {7.25, 3.5}, 1e-9);
  EXPECT_DOUBLE_EQ(view.to_canvas(0, 0).y, 12) << "the banner shifts the image down";
}

TEST(ViewMapping, ImageAreaIncludesItsBordersAndIsUnboundedWithoutASize) {
  ViewMapping view;
  // Without a size only the negative side is outside.
  EXPECT_TRUE(view.in_image(5000, 5000));
  EXPECT_FALSE(view.in_image(-1, 10));
  // 100 x 50 at zoom 2 covers 200 x 100 on the canvas, and the far edges still belong to it.
  view.set(2.0, 0, 100, 50);
  EXPECT_TRUE(view.in_image(200, 100));
  EXPECT_FALSE(view.in_image(200.5, 10));
  EXPECT_FALSE(view.in_image(10, 101));
}

TEST(CalloutGeometry, ArrowLengthFollowsTheDragWithinBounds) {
  // The lengths fit 0.4 of the drag held between 30 and 80: 100 gives 40, 50 would give 20 and is
  // raised, 300 would give 120 and is cut.
  for (auto [drag, length] : {std::pair{50.0, 30.0}, {100.0, 40.0}, {300.0, 80.0}, {1.0, 30.0}})
    EXPECT_DOUBLE_EQ(callout_arrow_length(drag), length) << drag;
}

TEST(CalloutGeometry, ArrowLeavesTheShapeAndTheTextGrowsAway) {
  const CalloutArrow rect = callout_arrow("rect", {100, 100}, {200, 100});
  expect_near(rect.head, {200, 100});
  expect_near(rect.tail, {240, 100});
  EXPECT_EQ(rect.anchor, "sw");

  // The centre is (100, 50) with radii 100 and 50. Towards the corner the outline is at 0.707 of
  // both radii, so the head is at (170.7, 85.4). The drag of 223.6 gives the longest arrow, 80,
  // which adds (71.6, 35.8) for the tail.
  const CalloutArrow ellipse = callout_arrow("ellipse", {0, 0}, {200, 100});
  expect_near(ellipse.head, {170.7, 85.4});
  expect_near(ellipse.tail, {242.3, 121.1});
  EXPECT_EQ(ellipse.anchor, "nw");

  const CalloutArrow flat = callout_arrow("ellipse", {0, 50}, {200, 50});
  // An ellipse without height starts the arrow at the release point.
  expect_near(flat.head, {200, 50});
}

TEST(CalloutGeometry, AnchorByDirection) {
  // The drags start at (0, 100). A release below gives "n", one level or above "s"; one to the
  // left gives "e", otherwise "w". So (-100, 130), left and 30 down, gives "ne".
  const struct {
    PointF to;
    const char* anchor;
  } cases[] = {{{100, 0}, "sw"}, {{100, -60}, "sw"}, {{100, 200}, "nw"}, {{0, 200}, "nw"},
               {{0, 0}, "sw"},   {{-200, 100}, "se"}, {{-100, 200}, "ne"}, {{-100, 130}, "ne"}};
  for (const auto& c : cases)
    EXPECT_EQ(callout_arrow("rect", {0, 100}, c.to).anchor, c.anchor) << c.to.x << "," << c.to.y;
}

TEST(CalloutGeometry, LabelArrowTouchesTheLabelOnTheSideOfTheRelease) {
  // Label box 20 x 20 at 14 points: centre (110, 110), radius 10, gap 0.7.
  const CalloutArrow right = label_arrow({100, 100}, {200, 100}, 20, 20, 14);
  expect_near(right.head, {120.7, 110});
  expect_near(right.tail, {160.7, 110});
  EXPECT_EQ(right.anchor, "sw");
  // The radius is half the longer side: the centre (115, 110) plus 15 and a gap of 1 puts the head
  // at y 126. The drag of 300 gives the longest arrow, so the tail is 80 lower. The direction
  // comes from the drag, which is why x stays at the centre.
  const CalloutArrow down = label_arrow({100, 100}, {100, 400}, 30, 20, 20);
  expect_near(down.head, {115, 126});
  expect_near(down.tail, {115, 206});
  EXPECT_EQ(down.anchor, "nw");
}

TEST(ItemMetrics, SizesAtZoom) {
  const struct {
    int thickness;
    double zoom;
    // Products are rounded half to even and kept at 1 or more: 1 x 2.5 and 5 x 0.5 both give 2, 3
    // x 0.5 gives 2, and 1 x 0.3 is raised to 1.
    int width;
  } widths[] = {{2, 5, 10}, {1, 2.5, 2}, {3, 0.5, 2}, {1, 0.3, 1}, {5, 0.5, 2}, {12, 1, 12}};
  for (const auto& c : widths) EXPECT_EQ(line_width(c.thickness, c.zoom), c.width) << c.thickness << "@" << c.zoom;
  // The three sizes grow as 12, 15 and 5 times the argument; at 0.3 the products 3.6, 4.5 and 1.5
  // come out as 4, 5 and 2.
  EXPECT_EQ(arrow_shape(5), (ArrowShape{60, 75, 25}));
  EXPECT_EQ(arrow_shape(1), (ArrowShape{12, 15, 5}));
  EXPECT_EQ(arrow_shape(0.3), (ArrowShape{4, 5, 2}));
  // 14 x 0.3 is 4.2, which is raised to the smallest size of 8.
  EXPECT_EQ(text_points(14, 0.3), 8);
  EXPECT_EQ(text_points(14, 2.5), 35);
  EXPECT_EQ(text_points(0, 1), 14) << "a size of 0 stands for 14";
  EXPECT_EQ(text_points(15, 1.5), 22) << "22.5 rounds half to even";
  // The size is the thickness plus 10, but at least 14.
  for (auto [thickness, size] : {std::pair{1, 14}, {4, 14}, {5, 15}, {8, 18}, {12, 22}})
    EXPECT_EQ(text_size(thickness), size) << thickness;
  // The order of the two corners does not matter.
  EXPECT_EQ(box_of({50, 40}, {10, 10}), box_of({10, 10}, {50, 40}));
}

class HitTest : public ::testing::Test {
 protected:
  // Gives the index into items, or nullopt when nothing is hit. The point is in canvas pixels, so
  // the zoom set in view counts.
  std::optional<std::size_t> at(double x, double y) { return find_item_at(items, view, {x, y}, measure); }
  std::vector<AnnotationItem> items;
  ViewMapping view;
  // A text laid out 10 px per character, 20 px high, from its point.
  TextMeasure measure = [](const AnnotationItem& item, PointF p, int) {
    return std::optional<Box>(Box{p.x, p.y, p.x + 10.0 * item.text.size(), p.y + 20});
  };
};

TEST_F(HitTest, LinesAndStrokesAreHitNearTheirPathAtTheCurrentZoom) {
  view.set(5, 0);
  // At zoom 5 the arrow runs along canvas y 50 from x 50 to 150. A point 7.9 px off is hit and one
  // exactly 8 px off is not.
  items = {AnnotationItem("arrow", {{10, 10}, {30, 10}}, "#FF0000", 2)};
  EXPECT_EQ(at(100, 57.9), 0u);
  EXPECT_EQ(at(100, 58), std::nullopt) << "8 canvas px is outside the line's reach";
  EXPECT_EQ(at(160, 50), std::nullopt) << "beyond the end";
  // The first two points are only 0.25 canvas px apart, so the hit has to come from the long
  // segment after them. The stroke lies at y 50, and 50 + 24 = 74 is just out of reach.
  items = {AnnotationItem("pencil", {{10, 10}, {10.05, 10}, {30, 10}}, "#FF0000", 8)};
  EXPECT_EQ(at(100, 73.9), 0u) << "a thick stroke reaches 8 x 5 / 2 + 4 = 24 px";
  EXPECT_EQ(at(100, 74), std::nullopt);
  // 0.1 image px at zoom 5 is 0.5 canvas px.
  items = {AnnotationItem("line", {{10, 10}, {10.1, 10}})};
  EXPECT_EQ(at(50, 50), std::nullopt) << "a line shorter than 1 px is never hit";
  // A single point has no segment to measure against.
  items = {AnnotationItem("marker", {{10, 10}})};
  EXPECT_EQ(at(50, 50), std::nullopt);
}

TEST_F(HitTest, ShapesAreHitInsideTheirBoxGrownBy8) {
  // The rectangle's corners are given in reverse and still span 100 to 300 by 100 to 200. Grown by
  // 8 the box ends at (308, 208), with the edge included.
  items = {AnnotationItem("rect", {{300, 200}, {100, 100}}), AnnotationItem("ellipse", {{0, 0}, {20, 20}})};
  EXPECT_EQ(at(200, 150), 0u) << "anywhere inside";
  EXPECT_EQ(at(308, 208), 0u);
  EXPECT_EQ(at(308.5, 150), std::nullopt);
  // (27, 27) is outside the curve but within 20 + 8 = 28 of the box.
  EXPECT_EQ(at(27, 27), 1u) << "an ellipse is tested by its box";
}

TEST_F(HitTest, TextsAreHitInTheirLaidOutBoxAndOverlapsResolveDifferently) {
  // Five characters make each text 50 x 20: the first covers x 100 to 150 and y 100 to 120, the
  // second x 110 to 160 and y 105 to 125, so (120, 110) is in both.
  items = {AnnotationItem("text", {{100, 100}}, "#FF0000", 14, {}, "first", 14),
           AnnotationItem("text", {{110, 105}}, "#FF0000", 14, {}, "later", 14)};
  EXPECT_EQ(at(120, 110), 1u) << "the topmost item";
  EXPECT_EQ(find_text_at(items, view, {120, 110}, measure), 0u) << "the first text";
  EXPECT_EQ(at(96, 96), 0u) << "4 px margin";
  EXPECT_EQ(at(95.5, 100), std::nullopt);
  const TextMeasure cannot = [](const AnnotationItem&, PointF, int) { return std::optional<Box>(); };
  // The estimate: characters x size x 0.8 wide, size x 1.2 high, from the point, without a margin.
  EXPECT_EQ(find_item_at(items, view, {105, 102}, cannot), 0u);
  EXPECT_EQ(find_item_at(items, view, {99, 101}, cannot), std::nullopt);
}

TEST(AnnotationTools, DashStylesAndRecolourCycle) {
  EXPECT_EQ(dash_pattern("solid"), std::vector<int>{});
  EXPECT_EQ(dash_pattern("dash"), (std::vector<int>{6, 3}));
  EXPECT_EQ(dash_pattern("dot"), (std::vector<int>{2, 6}));
  // An unknown style gives no value, which differs from the empty pattern of "solid".
  EXPECT_EQ(dash_pattern("wavy"), std::nullopt);
  EXPECT_TRUE(is_tool("auto_num"));
  EXPECT_FALSE(is_tool("eraser"));
  EXPECT_EQ(tool_label("marker"), "马克笔(M)");

  // After a pick the first recolour applies the picked colour, then the presets follow it round.
  std::optional<std::string> last;
  bool changed = true;
  std::vector<std::string> applied;
  for (int i = 0; i < 6; ++i) {
    // Each result is fed back as the last colour, so the cycle goes on from it; after "#FFFFFF" it
    // wraps round to "#FF0000".
    last = next_recolor_color(changed, last, "#0066FF");
    changed = false;
    applied.push_back(*last);
  }
  EXPECT_EQ(applied, (std::vector<std::string>{"#0066FF", "#9900FF", "#FF00FF", "#333333", "#FFFFFF", "#FF0000"}));
  // The last colour is not one of those in the cycle above, so the picked colour is applied.
  EXPECT_EQ(next_recolor_color(false, std::string("#123456"), "#33CC33"), "#33CC33");
}

// A 700 x 34 toolbar in the 1280 x 800 work area of a monitor that starts at x 1280 (the second of two).
TEST(ToolbarPlacement, UnderTheFloatOrAboveItButAlwaysOnItsMonitor) {
  // The monitor spans x 1280 to 2560 and y 0 to 800, so the toolbar's left edge can be at most
  // 1860 and its top at most 766.
  const Rect monitor{1280, 0, 1280, 800};
  // The toolbar is centred under a wider canvas, 1500 + (900 - 700) / 2 = 1600, and starts at the
  // left edge of a narrower one. It sits 4 px below: 100 + 300 + 4 = 404. From 500 that would be
  // 804, past the bottom, so it goes above at 500 - 34 - 4 = 462. At full height neither side has
  // room, and it is held at 766, over the canvas.
  const struct {
    const char* float_at;
    Rect canvas;
    Point at;
  } cases[] = {
      {"the middle", {1500, 100, 900, 300}, {1600, 404}},
      {"the middle, narrower than the toolbar", {1500, 100, 300, 300}, {1500, 404}},
      {"the bottom edge: flipped above", {1500, 500, 900, 300}, {1600, 462}},
      {"just fitting below", {1500, 462, 900, 300}, {1600, 766}},
      {"the right edge", {2300, 100, 260, 300}, {1860, 404}},
      {"the left edge, partly off", {1200, 100, 200, 300}, {1280, 404}},
      {"full height: kept on the monitor", {1300, 0, 900, 800}, {1400, 766}},
  };
  for (const auto& c : cases) EXPECT_EQ(toolbar_place(c.canvas, 700, 34, monitor), c.at) << c.float_at;
}

}  // namespace
}  // namespace qv
