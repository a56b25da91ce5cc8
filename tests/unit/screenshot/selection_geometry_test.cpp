// The selection overlay's arithmetic and the window search over a described desktop.
#include "screenshot/selection_geometry.h"

#include <gtest/gtest.h>

#include "screenshot/window_picking.h"

namespace qv {
namespace {

// More than 4 px along one axis is enough to start a drag, but a usable region needs at least 10
// px on both sides. A drag can therefore start and still be cancelled, as with 105,100.
TEST(SelectionGeometry, DragThresholdsAndUsableRegions) {
  struct Case {
    Point press, pointer;
    bool drag, usable;
  } cases[] = {
      {{100, 100}, {104, 104}, false, false},                                         // 4 px counts as a click
      {{100, 100}, {105, 100}, true, false},  {{100, 100}, {109, 400}, true, false},  // 9 x 300 cancels
      {{100, 100}, {110, 110}, true, true},                                           // 10 x 10 goes on
      {{300, 250}, {200, 100}, true, true},                                           // dragged up and left
  };
  for (const auto& c : cases) {
    const SelectionBox box = order_corners(c.press, c.pointer);
    EXPECT_EQ(drag_started(c.press, c.pointer), c.drag) << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(region_usable(box), c.usable) << c.pointer.x << "," << c.pointer.y;
    EXPECT_LE(box.x1, box.x2);
    EXPECT_LE(box.y1, box.y2);
  }
  EXPECT_EQ(order_corners({300, 250}, {200, 100}), (SelectionBox{200, 100, 300, 250}));
  // The limit for windows is stricter than for dragged regions: a side of exactly 10 is refused
  // here, while a 10 x 10 region is accepted.
  EXPECT_FALSE(window_usable({1, 0, 0, 10, 300}));
  EXPECT_TRUE(window_usable({1, 0, 0, 11, 11}));
  EXPECT_FALSE(shows_drag_label({0, 0, 30, 100}));
  EXPECT_TRUE(shows_drag_label({0, 0, 31, 21}));
}

// Surrounding whitespace is removed before counting. Up to 60 code points stay whole; a longer
// title keeps 57 and gets three dots, which makes 60 again.
TEST(SelectionGeometry, TitlesAreShortenedAndPlacedBelowUnlessNearTheBottom) {
  const std::string sixty(60, 'x');
  EXPECT_EQ(shorten_title("  " + sixty + "\t"), sixty);
  EXPECT_EQ(shorten_title(sixty + "y"), std::string(57, 'x') + "...");
  std::string cjk61;
  for (int i = 0; i < 61; ++i) cjk61 += "窗";
  std::string cjk57;
  for (int i = 0; i < 57; ++i) cjk57 += "窗";
  EXPECT_EQ(shorten_title(cjk61), cjk57 + "...") << "code points, not bytes";
  const WindowHit hit{7, 100, 200, 301, 500};
  // The title is centred at (100 + 301) / 2, rounded down to 200. It goes 16 px below the window,
  // at 516, when more than 30 px remain under it, as with a height of 531. At 530 it moves 16 px
  // above the top, to 184, and the anchor changes sides.
  EXPECT_EQ(title_placement(hit, 531), (TitlePlacement{200, 516, "n"}));
  EXPECT_EQ(title_placement(hit, 530), (TitlePlacement{200, 184, "s"}));
}

TEST(SelectionGeometry, CropsComeFromTheFrozenImageWithBlackOutside) {
  cv::Mat m(4, 4, CV_8UC3);
  // Each pixel encodes its own position, 10x + 1 in the first channel and 10y + 1 in the second.
  // The added 1 keeps every screen pixel distinct from the black fill, and a wrong offset shows in
  // the values.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(10 * x + 1), uchar(10 * y + 1), 255);
  const Image screen(m);
  // The crop keeps the requested 4 x 3 size even where it leaves the screen. Its row 0 is screen
  // row -1 and its column 0 is screen column 2, so at(2, 1), row first, is screen pixel (3, 1).
  const Image crop = crop_frozen(screen, {2, -1, 4, 3});
  ASSERT_EQ(crop.width(), 4);
  ASSERT_EQ(crop.height(), 3);
  EXPECT_EQ(crop.mat().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));     // above the screen
  EXPECT_EQ(crop.mat().at<cv::Vec3b>(1, 0), cv::Vec3b(21, 1, 255));  // screen (2, 0)
  EXPECT_EQ(crop.mat().at<cv::Vec3b>(2, 1), cv::Vec3b(31, 11, 255));
  EXPECT_EQ(crop.mat().at<cv::Vec3b>(2, 2), cv::Vec3b(0, 0, 0));  // right of the screen

  const Image dim = dim_image(screen);
  EXPECT_EQ(dim.mat().at<cv::Vec3b>(1, 3), cv::Vec3b(15, 5, 127));  // 31, 11, 255 halved down
}

// Builds a window that the search would offer; a test then switches single flags to take it out.
platform::WindowInfo window(unsigned long id, Rect r, std::string title = "Editor", std::string type = "") {
  platform::WindowInfo w;
  w.id = id;
  w.rect = r;
  w.title = std::move(title);
  w.type = std::move(type);
  w.viewable = true;
  return w;
}

// Area decides first and stacking order only breaks ties. Windows 2, 3 and 4 all measure 20,000
// square pixels, so at (300, 200), which lies in all three, the dialog wins as the highest. At
// (320, 220) only the twins remain, and window 3 is above window 4.
TEST(WindowPicking, TheSmallestOfferedWindowUnderThePointWins) {
  auto hidden = window(5, {0, 0, 50, 50});
  hidden.viewable = false;
  auto minimised = window(6, {0, 0, 40, 40});
  minimised.iconic = true;
  // Top of the stacking order first.
  const std::vector<platform::WindowInfo> desktop{
      window(1, {0, 0, 1280, 800}, "Big"),
      window(2, {100, 100, 200, 100}, "Dialog"),
      window(3, {250, 150, 100, 200}, "Twin A"),
      window(4, {250, 150, 200, 100}, "Twin B"),
      hidden,
      minimised,
      window(7, {0, 0, 30, 30}, ""),
      window(8, {0, 0, 20, 20}, "Panel", "dock"),
      window(9, {0, 0, 25, 25}, "Overlay"),
      window(10, {600, 600, 0, 10}, "Empty"),
      window(11, {0, 0, 1280, 800}, "Desktop", "desktop"),
  };
  struct Case {
    int x, y;
    unsigned long expected;  // 0: no window
  } cases[] = {
      {150, 150, 2},  // covered by the big window, but smaller
      {100, 100, 2},  // edges are inside
      {300, 200, 2},  // right + bottom edge of the dialog (100 + 200, 100 + 100)
      {320, 220, 3},  // equal areas: the higher one
      {10, 10, 1},    // hidden, minimised, untitled, dock and excluded windows are passed over
      {600, 605, 1}, {1281, 10, 0},
  };
  for (const auto& c : cases) {
    // Window 9 is excluded by its id, the way a caller keeps its own overlay from being picked.
    const auto hit = _find_window_at_point(desktop, c.x, c.y, {9});
    EXPECT_EQ(hit ? hit->handle : 0, c.expected) << c.x << "," << c.y;
  }
  // The window is described by position and size, but the hit holds corners: 100 + 200 = 300 and
  // 100 + 100 = 200.
  EXPECT_EQ(_find_window_at_point(desktop, 150, 150, {9}), (WindowHit{2, 100, 100, 300, 200}));
  // A window of type "desktop" is not offered even when it is the only one under the point.
  EXPECT_FALSE(_find_window_at_point({window(11, {0, 0, 1280, 800}, "Desktop", "desktop")}, 5, 5, {}));
}

TEST(WindowPicking, AMaximisedWindowReachesNoFurtherThanItsMonitorsWorkArea) {
  // Two monitors side by side; a panel takes the bottom 30 px of the left one.
  const std::vector<platform::Monitor> monitors{{{0, 0, 1280, 800}, true, {0, 0, 1280, 770}},
                                                {{1280, 0, 1024, 768}, false, {1280, 0, 1024, 768}}};
  auto maximised = window(1, {-4, -4, 1288, 808}, "Editor");  // its borders hang over the monitor's edges
  maximised.maximized = true;
  // This window also covers the last 4 px of the left monitor. It still has to be cut to the right
  // monitor's work area, not the left one's.
  auto right = window(2, {1276, -4, 1032, 776}, "Browser");
  right.maximized = true;
  const auto normal = window(3, {-4, 600, 300, 208}, "Normal");
  // The window spans -4 to 1284 and -4 to 804; cut to the work area, that leaves 0 to 1280 and 0
  // to 770.
  EXPECT_EQ(_get_visible_rect(maximised, monitors), (Rect{0, 0, 1280, 770}));
  EXPECT_EQ(_get_visible_rect(right, monitors), (Rect{1280, 0, 1024, 768}));
  EXPECT_EQ(_get_visible_rect(normal, monitors), normal.rect) << "only maximised windows are cut";
  // With no monitors known there is no work area to cut to, so the full rectangle is returned.
  EXPECT_EQ(_get_visible_rect(maximised, {}), maximised.rect);

  EXPECT_EQ(_find_window_at_point({maximised}, 640, 400, {}, monitors), (WindowHit{1, 0, 0, 1280, 770}));
  // The point at y = 790 lies inside the window's own rectangle, which reaches 804, so this fails
  // unless the search uses the visible rectangle.
  EXPECT_FALSE(_find_window_at_point({maximised}, 640, 790, {}, monitors)) << "under the panel";
}

}  // namespace
}  // namespace qv
