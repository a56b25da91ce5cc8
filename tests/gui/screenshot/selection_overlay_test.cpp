// The selection overlay on a real X server: the frozen, dimmed screen, dragging a region, picking a window,
// cancelling, and what is handed on.
#include <sstream>

#include "window_state.h"

#include "screenshot_fixture.h"
#include "tests/gui/panel_tray/virtual_monitors.h"

namespace qv {
namespace {

using test::XProbe;

// Works over two backdrops: a big one covering x 100 to 700 and y 100 to 500, and a small one
// lying wholly inside and beneath it. Tests can thus tell picking by size from picking by stacking
// order.
class SelectionOverlayTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    backdrop("big", "Big Editor", {100, 100, 600, 400}, "#3080F0");
    // Lower in the stacking order and covered by the big window, but smaller.
    small_ = backdrop("small", "Small Dialog", {150, 150, 200, 100}, "#F03030");
    tk_->call({"lower", small_});
    tk_->call({"raise", ".big"});
    pump(100);
    make_translator();
  }
  // Joins the texts of the tagged items with "|" in stacking order, lowest first, and skips
  // rectangles, lines and images. No text item gives an empty string.
  std::string canvas_text(const std::string& tag) {
    std::string out;
    for (const std::string& id : split(tk({shot_->selection().sel_canvas, "find", "withtag", tag})))
      if (tk({shot_->selection().sel_canvas, "type", id}) == "text")
        out += (out.empty() ? "" : "|") + tk({shot_->selection().sel_canvas, "itemcget", id, "-text"});
    return out;
  }
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }
  std::string small_;
};

TEST_F(SelectionOverlayTest, ShowsTheFrozenScreenDimmedAndDragsARegionIntoAFloat) {
  shot_->start();
  ASSERT_TRUE(shot_->selection_open());
  pump(100);
  const std::string win = shot_->selection().sel_win;
  EXPECT_EQ(tk({"winfo", "rootx", win}), "0");
  EXPECT_EQ(tk({"winfo", "width", win}), "1280");
  // Halving each channel of 0x3080F0 gives 0x184078; at least 1501 of the 1600 pixels grabbed must
  // be close to it.
  EXPECT_GT(XProbe::count_near(probe_.grab(400, 300, 40, 40), 0x184078, 2), 1500) << "the big window, halved";

  // A press, a drag of 4 px and more: the undimmed region and its size.
  move(300, 320);
  xdo({"mousedown", "1"});
  move(304, 320);
  EXPECT_TRUE(tk({shot_->selection().sel_canvas, "find", "withtag", "all"}).size() > 0);
  // From (300, 320) this makes a region of 520 - 300 = 220 by 450 - 320 = 130.
  move(520, 450);
  EXPECT_EQ(canvas_text("all").find("220 x 130") != std::string::npos, true) << canvas_text("all");
  EXPECT_GT(XProbe::count_near(probe_.grab(400, 380, 40, 40), 0x3080F0, 2), 1500) << "undimmed inside the drag";
  xdo({"mouseup", "1"});

  EXPECT_FALSE(shot_->selection_open());
  EXPECT_EQ(host_.selections_closed, 1);
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  const FloatContext& f = *shot_->float_contexts().front();
  EXPECT_EQ(f.original_img.width(), 220);
  EXPECT_EQ(f.original_img.height(), 130);
  // The cropped image holds the full colour 0x3080F0, so it comes from the screen before dimming;
  // at() takes the row first.
  EXPECT_EQ(f.original_img.mat().at<cv::Vec3b>(10, 10), cv::Vec3b(0x30, 0x80, 0xF0)) << "cut from the frozen image";
  pump(100);
  EXPECT_EQ(tk({"winfo", "rootx", f.win}), "300");
  EXPECT_EQ(tk({"winfo", "rooty", f.win}), "320");
}

TEST_F(SelectionOverlayTest, TooSmallDragsCancelAndEscClosesWithoutAFloat) {
  shot_->start();
  // One side below 10 px is enough to cancel, however long the other is.
  drag({200, 200}, {209, 500});  // 9 x 300
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_TRUE(shot_->float_contexts().empty());

  shot_->start();
  pump(50);
  xdo({"key", "Escape"});
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_TRUE(shot_->float_contexts().empty());
  // Both endings, the cancelled drag and Esc, were reported to the host, once each.
  EXPECT_EQ(host_.selections_closed, 2);

  // A second start replaces an open overlay; the global Esc path cancels it.
  shot_->start();
  shot_->start();
  EXPECT_TRUE(shot_->selection_open());
  shot_->_cancel();
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_EQ(tk({"winfo", "exists", ".qv_selection"}), "0");

  shot_->start();
  // Exactly 10 px on both sides is the smallest region accepted.
  drag({200, 200}, {210, 210});  // 10 x 10 goes on
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  EXPECT_EQ(shot_->float_contexts().front()->original_img.width(), 10);
}

TEST_F(SelectionOverlayTest, AClickPicksTheSmallestWindowUnderThePointer) {
  // A click before the pointer moved over the overlay finds no window.
  move(250, 200);
  shot_->start();
  xdo({"click", "1"});
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_TRUE(shot_->float_contexts().empty());

  shot_->start();
  // This point lies in both windows; the small one wins with 200 x 100 against 600 x 400, although
  // it is covered.
  move(252, 201);
  EXPECT_EQ(canvas_text("win_highlight"), "Small Dialog|200 x 100");
  // Outside the small window's x range of 150 to 350, only the big one is left.
  move(600, 300);
  EXPECT_EQ(canvas_text("win_highlight"), "Big Editor|600 x 400");
  move(252, 201);
  // A movement of 4 px with the button held is still a click.
  xdo({"mousedown", "1"});
  move(256, 201);
  xdo({"mouseup", "1"});
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  const FloatContext& f = *shot_->float_contexts().front();
  EXPECT_EQ(f.original_img.width(), 200);
  // Row 50, column 100 of the crop is screen point (250, 200), where the big window lies on top.
  EXPECT_EQ(f.original_img.mat().at<cv::Vec3b>(50, 100), cv::Vec3b(0x30, 0x80, 0xF0))
      << "its rectangle as the frozen screen shows it: covered by the big window";
  EXPECT_EQ(f.offset, (Point{150, 150}));
}

TEST_F(SelectionOverlayTest, TitlesStandAboveWindowsNearTheBottomEdge) {
  backdrop("low", "Low Window", {800, 700, 300, 80}, "#30F030");
  shot_->start();
  move(900, 740);
  const std::string c = shot_->selection().sel_canvas;
  std::string title_id;
  for (const std::string& id : split(tk({c, "find", "withtag", "win_highlight"})))
    if (tk({c, "type", id}) == "text" && tk({c, "itemcget", id, "-text"}) == "Low Window") title_id = id;
  ASSERT_FALSE(title_id.empty());
  // Centred on the window at 800 + 300 / 2 = 950. With anchor "s" the y is the text's bottom, 16
  // px above the window's top edge at 700.
  EXPECT_EQ(tk({c, "coords", title_id}), "950.0 684.0");
  EXPECT_EQ(tk({c, "itemcget", title_id, "-anchor"}), "s");
  shot_->_cancel();
}

TEST_F(SelectionOverlayTest, AFailedGrabOpensNothingButStillEndsTheSelection) {
  // Copied into a string, since setenv below may invalidate the pointer that getenv returns.
  const std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", ":9999", 1);  // the grabber's own connection cannot open
  ::testing::internal::CaptureStdout();
  // Started in range mark mode, to see that a failed start drops the mode too.
  shot_->start(true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Restored before the checks, as tools started later read DISPLAY from this process; the Tk
  // connection is already open and is not affected.
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(out.rfind("[截图翻译] 截屏失败: ", 0), 0u) << out;
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_FALSE(shot_->selection().range_mark_mode());
  EXPECT_EQ(host_.selections_closed, 1) << "the mini bar comes back in minimal mode";
}

TEST_F(SelectionOverlayTest, RangeMarkModeLastsOneSelection) {
  shot_->start(true);
  EXPECT_EQ(canvas_text("all"), "框选标记范围  |  单击选中窗口  |  Esc 取消");
  // Ends the range mark selection without a region; the next plain start must show the ordinary
  // hint again.
  xdo({"key", "Escape"});
  shot_->start();
  EXPECT_EQ(canvas_text("all"), "单击选中窗口  |  拖拽框选区域  |  Esc 取消");
  shot_->_cancel();
}

TEST_F(SelectionOverlayTest, ASecondStartFreezesTheScreenNotTheOpenOverlay) {
  shot_->start();
  pump(100);
  shot_->start();  // Alt+2 again while the dimmed overlay shows
  pump(100);
  EXPECT_EQ(host_.selections_closed, 0) << "the selection goes on";
  // Had the second start captured the overlay, the colour would be halved again, to about
  // 0x0C203C.
  EXPECT_GT(XProbe::count_near(probe_.grab(400, 300, 40, 40), 0x184078, 2), 1500) << "dimmed once, not twice";
  drag({300, 320}, {520, 450});
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  const FloatContext& f = *shot_->float_contexts().front();
  EXPECT_EQ(f.original_img.mat().at<cv::Vec3b>(10, 10), cv::Vec3b(0x30, 0x80, 0xF0)) << "the screen, not the overlay";
  pump(100);
  // The float now shows the region at full brightness; at most 9 of its 20000 sampled pixels may
  // differ.
  EXPECT_GT(XProbe::count_near(probe_.grab(310, 330, 200, 100), 0x3080F0, 2), 200 * 100 - 10);
}

TEST_F(SelectionOverlayTest, AStartWhileADialogOfTheProgramHoldsItsGrabIsIgnored) {
  shot_->_show_and_translate(solid(200, 100, {40, 160, 40}), 800, 500);
  pump(100);
  const FloatContext& f = *shot_->float_contexts().front();
  shot_->_show_delete_confirm_dialog(f.win, f.canvas);
  pump(100);
  // The dialog must really hold the grab here, otherwise the ignored start below would prove
  // nothing.
  ASSERT_EQ(tk({"grab", "current"}), shot_->delete_dialog());
  shot_->start();
  EXPECT_FALSE(shot_->selection_open());
  EXPECT_EQ(host_.selections_closed, 1) << "whatever was hidden for the selection comes back";
  // Return closes the dialog and leaves the float in place, and with the grab gone the next start
  // opens normally.
  xdo({"key", "Return"});
  EXPECT_EQ(tk({"winfo", "exists", ".qv_delete_dialog"}), "0") << "the dialog still answers its keys";
  EXPECT_EQ(shot_->float_contexts().size(), 1u);
  shot_->start();
  EXPECT_TRUE(shot_->selection_open());
  shot_->_cancel();
}

TEST_F(SelectionOverlayTest, TheDragFrameKeepsItsWidthWhenTheCropAppearsLate) {
  shot_->start();
  move(300, 320);
  xdo({"mousedown", "1"});
  // The region is 60 x 1 at this point; the next move makes it 220 x 130, so the crop first
  // appears in the middle of the drag.
  move(360, 321);  // along one axis first: too flat for the crop
  move(520, 450);
  // Both strips cross a frame edge at a right angle: the column spans y 310 to 329 around the top
  // edge at 320, the row x 290 to 309 around the left edge at 300. They are grabbed with the
  // button still down, while the overlay exists.
  const auto column = probe_.grab(400, 310, 1, 20);  // across the top edge
  const auto row = probe_.grab(290, 400, 20, 1);     // across the left edge
  xdo({"mouseup", "1"});
  EXPECT_EQ(XProbe::count_near(column, 0x1565C0, 8), XProbe::count_near(row, 0x1565C0, 8));
  // Equal counts alone would also hold if no frame were drawn; this pins the width at 2 px.
  EXPECT_EQ(XProbe::count_near(column, 0x1565C0, 8), 2);
}

TEST_F(SelectionOverlayTest, AMaximisedWindowIsPickedWithinTheWorkArea) {
  // A panel leaves the top 770 px free; a maximised window covers the whole screen behind it.
  const std::string max = backdrop("max", "Maximised", {0, 0, 1280, 800}, "#808080");
  // Lowered so that the other backdrops stay above it; the points probed below lie outside them.
  tk_->call({"lower", max});
  const std::string id = std::to_string(ws_->toplevel_id({tk_->x_display(), tk_->x_window(max)}));
  // The work area is given as x, y, width, height, so the bottom 30 px of the 800 px screen are
  // reserved.
  test::run_capture({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 1280, 770"});
  test::set_atoms(std::stoul(id), "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  shot_->start();
  move(1000, 600);
  EXPECT_EQ(canvas_text("win_highlight"), "Maximised|1280 x 770");
  // At y = 785 the pointer is inside the window's own rectangle but below the work area's end at
  // 770.
  move(1000, 785);
  EXPECT_EQ(canvas_text("win_highlight"), "") << "nothing of it shows under the panel";
  shot_->_cancel();
  // The property sits on the root window and would outlive this test's windows, changing the work
  // area for later tests.
  test::run_capture({"xprop", "-root", "-remove", "_NET_WORKAREA"});
}

TEST_F(SelectionOverlayTest, TheHintStandsOnTheMonitorThePointerIsOn) {
  test::VirtualMonitors monitors({{"LEFT", {0, 0, 640, 800}, true}, {"RIGHT", {640, 0, 640, 800}, false}});
  const struct {
    Point pointer;
    const char* coords;
  } cases[] = {{{900, 400}, "960.0 30.0"}, {{100, 700}, "320.0 30.0"}};
  for (const auto& c : cases) {
    move(c.pointer.x, c.pointer.y);
    shot_->start();
    ASSERT_TRUE(shot_->selection_open());
    EXPECT_EQ(tk({shot_->selection().sel_canvas, "coords", "hint"}), c.coords) << "pointer at " << c.pointer.x;
    shot_->_cancel();
    pump(50);
  }
}

}  // namespace
}  // namespace qv
