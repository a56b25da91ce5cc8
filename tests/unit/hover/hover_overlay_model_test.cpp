#include "hover/hover_overlay_model.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 800;
const Rect kScreen{0, 0, kScreenW, kScreenH};
const std::vector<Rect> kScreens{kScreen};

TEST(HoverOverlayPlacement, ThreePositionsKeptOnScreen) {
  struct Case {
    const char* name;
    const char* position;
    BoxRect line;
    ItemSize size;
    Point want;
  };
  const Case cases[] = {
      {"right of the line", "right", {100, 50, 200, 70}, {80, 20}, {206, 50}},
      {"unknown mode places like right", "left", {100, 50, 200, 70}, {80, 20}, {206, 50}},
      {"right edge pulls it 5 px inside", "right", {1150, 50, 1250, 70}, {80, 20}, {1195, 50}},
      {"upper: bottom edge on the line's top", "upper", {100, 50, 200, 70}, {60, 20}, {120, 30}},
      {"upper at the screen top", "upper", {100, 5, 200, 25}, {60, 20}, {120, 2}},
      {"overlay centred", "overlay", {100, 50, 200, 70}, {60, 20}, {120, 50}},
      {"overlay wider than the line: halves round down", "overlay", {100, 50, 140, 70}, {61, 21}, {89, 49}},
      {"never left of x = 2", "overlay", {0, 50, 10, 70}, {60, 20}, {2, 50}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoverOverlayModel::place_item(c.position, c.line, c.size, kScreen), c.want) << c.name;
  }
}

TEST(HoverOverlayPlacement, ItemSizeFromTheMeasuredBoxOrAnEstimate) {
  // A measured box grows by 6 px in width and 2 px in height.
  EXPECT_EQ(HoverOverlayModel::item_size(ItemSize{50, 14}, "打开", 10), (ItemSize{56, 16}));
  // Without a measurement the width is the number of characters times the font size, 4 * 10 = 40.
  // The text takes 12 bytes in UTF-8, so a count of bytes would make it three times too wide.
  EXPECT_EQ(HoverOverlayModel::item_size(std::nullopt, "打开文件", 10), (ItemSize{40, 14}));
}

TEST(HoverOverlayModel, ItemsMergeAroundTheSmallestCorner) {
  HoverOverlayModel model;
  model.add_line("打开", {220, 100, 294, 120}, {80, 20}, "right", kScreen);  // at (300, 100)
  model.add_line("保存", {170, 150, 244, 170}, {80, 20}, "right", kScreen);  // at (250, 150)
  model.add_line("关闭", {300, 80, 394, 100}, {60, 20}, "right", kScreen);   // at (400, 80)
  EXPECT_EQ(model.origin(), (Point{250, 80}));
  const auto& items = model.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ((Point{items[0].x, items[0].y}), (Point{50, 20}));
  EXPECT_EQ((Point{items[1].x, items[1].y}), (Point{0, 70}));
  EXPECT_EQ((Point{items[2].x, items[2].y}), (Point{150, 0}));

  const OverlayRender r = model.render("transparent", "black", "#E53935", kScreens);
  EXPECT_EQ(r.width, 214);   // 150 + 60 + 4
  EXPECT_EQ(r.height, 94);   // 70 + 20 + 4
  EXPECT_EQ((Point{r.x, r.y}), (Point{250, 80}));
}

TEST(HoverOverlayModel, WindowKeptOnScreenWhileTheOriginStaysUnclamped) {
  struct Case {
    const char* name;
    std::vector<BoxRect> lines;  // each with an 80 x 20 item placed right of it
    Point want;
  };
  const Case cases[] = {
      {"inside", {{100, 50, 200, 70}}, {206, 50}},
      {"right edge: window 5 px inside", {{1150, 50, 1250, 70}}, {1191, 50}},
      {"bottom edge: ends 5 px above", {{100, 780, 200, 795}}, {206, 771}},
      {"taller than the screen: cut to it, never above 2", {{100, 2, 200, 20}, {100, 900, 200, 920}}, {206, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoverOverlayModel model;
    for (const auto& line : c.lines) model.add_line("译文", line, {80, 20}, "right", kScreen);
    const Point origin = model.origin();
    const OverlayRender r = model.render("transparent", "black", "#E53935", kScreens);
    EXPECT_EQ((Point{r.x, r.y}), c.want);
    EXPECT_EQ(model.origin(), origin);
    EXPECT_LE(r.y + r.height, kScreenH - 5) << "never taller than the screen";
  }
}

// On two monitors an item and its window stay on the monitor of their line, never across the seam.
TEST(HoverOverlayModel, ResultStaysOnTheMonitorOfItsLine) {
  const std::vector<Rect> two = {{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
  const BoxRect near_seam{1010, 220, 1088, 240};
  const Point at = HoverOverlayModel::place_item("right", near_seam, {205, 20}, two[0]);
  EXPECT_EQ(at, (Point{1070, 220}));
  HoverOverlayModel model;
  model.add_line("保存所有打开的文档", near_seam, {205, 20}, "right", two[0]);
  const OverlayRender r = model.render("transparent", "black", "#E53935", two);
  EXPECT_EQ((Rect{r.x, r.y, r.width, r.height}), (Rect{1066, 220, 209, 24}));

  HoverOverlayModel wide;
  wide.add_line("长", {1300, 100, 1400, 120}, {5000, 3000}, "right", two[1], 1265);
  const OverlayRender w = wide.render("transparent", "black", "#E53935", two);
  EXPECT_EQ((Rect{w.x, w.y, w.width, w.height}), (Rect{1282, 2, 1273, 793})) << "cut to the right monitor";
}

TEST(HoverOverlayModel, DisplayModesDrawBackgroundsAndTextColours) {
  HoverOverlayModel model;
  model.add_line("覆盖", {100, 50, 200, 70}, {60, 20}, "overlay", kScreen);  // at (120, 50)
  model.add_line("右侧", {100, 50, 200, 70}, {60, 20}, "right", kScreen);    // at (206, 50)
  struct Case {
    const char* mode;
    const char* mask_color;
    std::optional<BoxRect> overlay_bg, right_bg;
    std::string fill, outline, text_color;
    int overlay_text_x, right_text_x, text_y;
    BoxRect window;  // screen position and size
  };
  // Mask boxes reach 1 px beyond their items, so the window grows by that margin and every box stays inside it.
  const Case cases[] = {
      {"mask", "lightblue", BoxRect{0, 0, 62, 22}, BoxRect{86, 0, 148, 22}, "#B8D4E8", "#8BAEC4", "#1A1A1A", 3, 89, 2,
       {119, 49, 151, 25}},
      {"mask", "purple", BoxRect{0, 0, 62, 22}, BoxRect{86, 0, 148, 22}, "#2A2A2A", "#555555", "#FFFFFF", 3, 89, 2,
       {119, 49, 151, 25}},
      {"transparent", "blue", BoxRect{0, 0, 60, 20}, std::nullopt, "#FFFFFF", "", "#E53935", 2, 89, 1,
       {120, 50, 150, 24}},
      {"other", "blue", BoxRect{0, 0, 60, 20}, std::nullopt, "#FFFFFF", "", "#E53935", 2, 89, 1, {120, 50, 150, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.mask_color);
    const OverlayRender r = model.render(c.mode, c.mask_color, "#E53935", kScreens);
    ASSERT_EQ(r.items.size(), 2u);
    const DrawnItem& over = r.items[0];
    const DrawnItem& right = r.items[1];
    EXPECT_EQ(over.background, c.overlay_bg);
    EXPECT_EQ(right.background, c.right_bg);
    EXPECT_EQ(over.fill, c.fill);
    EXPECT_EQ(over.outline, c.outline);
    EXPECT_EQ(over.text_color, c.text_color);
    EXPECT_EQ(right.text_color, c.text_color);
    EXPECT_EQ(over.text_x, c.overlay_text_x);
    EXPECT_EQ(right.text_x, c.right_text_x);
    EXPECT_EQ(over.text_y, c.text_y);
    EXPECT_EQ(right.text, "右侧");
    EXPECT_EQ((BoxRect{r.x, r.y, r.width, r.height}), c.window);
    for (const DrawnItem* d : {&over, &right}) {
      if (!d->background) continue;
      EXPECT_GE(d->background->left, 0);
      EXPECT_GE(d->background->top, 0);
      EXPECT_LT(d->background->right, r.width);
      EXPECT_LT(d->background->bottom, r.height);
    }
  }
}

TEST(HoverOverlayModel, MaskColourTable) {
  struct Case {
    const char* name;
    const char* fill;
    const char* outline;
    const char* text;
  };
  // Names are matched with their case, so "Blue" is unknown. Unknown and empty names fall back to
  // the black set.
  const Case cases[] = {{"black", "#2A2A2A", "#555555", "#FFFFFF"},
                        {"lightgray", "#D0D0D0", "#B0B0B0", "#1A1A1A"},
                        {"lightblue", "#B8D4E8", "#8BAEC4", "#1A1A1A"},
                        {"blue", "#3366CC", "#224499", "#FFFFFF"},
                        {"Blue", "#2A2A2A", "#555555", "#FFFFFF"},
                        {"", "#2A2A2A", "#555555", "#FFFFFF"}};
  for (const auto& c : cases) {
    const MaskColorSet& set = HoverOverlayModel::mask_colors(c.name);
    EXPECT_STREQ(set.fill, c.fill) << c.name;
    EXPECT_STREQ(set.outline, c.outline) << c.name;
    EXPECT_STREQ(set.text, c.text) << c.name;
  }
}

TEST(HoverOverlayModel, ClearReturnsToTheHiddenState) {
  HoverOverlayModel model;
  model.add_line("打开", {100, 50, 200, 70}, {60, 20}, "right", kScreen);
  model.visible = true;
  model._content_sig.store(ContentSignature{1, 2, {}});
  model.clear();
  model.clear();
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(model.origin(), (Point{0, 0}));
  EXPECT_FALSE(model.visible);
  EXPECT_FALSE(model._content_sig.load().has_value());
}

}  // namespace
}  // namespace qv
