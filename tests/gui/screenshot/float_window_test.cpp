// Floats on a real X server: placement, zoom and opacity with the wheel, click-through with the Ctrl poll, the
// display cycle, drawing of both overlays, and closing.
#include <sstream>

#include "screenshot_fixture.h"

namespace qv {
namespace {

using test::XProbe;

class FloatWindowTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    under_ = backdrop("under", "Under", {200, 150, 700, 500}, "#FFFFFF");
    commands_ = std::make_unique<tk::CommandSet>(*tk_);
    tk_->call({"bind", under_, "<ButtonPress-1>", commands_->add([this] { ++clicks_under_; })});
    make_translator();
    shot_->_show_and_translate(solid(200, 100, {40, 160, 40}), 300, 200);
    pump(150);
    ASSERT_EQ(shot_->float_contexts().size(), 1u);
    f_ = shot_->float_contexts().front().get();
  }
  // The float's _NET_WM_WINDOW_OPACITY as a fraction; a window without one is opaque.
  double opacity() {
    const unsigned long id = ws_->toplevel_id(f_->native());
    const std::string out = test::run_capture({"xprop", "-id", std::to_string(id), "_NET_WM_WINDOW_OPACITY"});
    const size_t eq = out.find("= ");
    if (eq == std::string::npos) return 1.0;
    return std::stod(out.substr(eq + 2)) / 4294967295.0;
  }
  std::string geometry() {
    return tk({"winfo", "width", f_->win}) + "x" + tk({"winfo", "height", f_->win}) + "+" +
           tk({"winfo", "rootx", f_->win}) + "+" + tk({"winfo", "rooty", f_->win});
  }
  int items(const std::string& tag) {
    std::istringstream in(tk({f_->canvas, "find", "withtag", tag}));
    int n = 0;
    for (std::string id; in >> id;) ++n;
    return n;
  }

  void TearDown() override {
    shot_.reset();
    commands_.reset();
    ScreenshotTest::TearDown();
  }

  std::unique_ptr<tk::CommandSet> commands_;
  std::string under_;
  int clicks_under_ = 0;
  FloatContext* f_ = nullptr;
};

TEST_F(FloatWindowTest, OpensAtItsRegionAndZoomsAroundItsTopLeftCorner) {
  EXPECT_EQ(geometry(), "200x100+300+200");
  EXPECT_GT(XProbe::count_near(probe_.grab(310, 210, 180, 80), 0x28A028, 2), 180 * 80 - 10);
  EXPECT_EQ(shot_->current(), f_);

  move(350, 250);
  xdo({"click", "4"});
  EXPECT_NEAR(f_->display.zoom_level, 1.1, 1e-9) << "one notch, one step";
  EXPECT_EQ(geometry(), "220x110+300+200");
  for (int i = 0; i < 20; ++i) xdo({"click", "4"});
  EXPECT_DOUBLE_EQ(f_->display.zoom_level, 5.0);
  EXPECT_EQ(geometry(), "1000x500+300+200");
  move(305, 205);  // stays over the shrinking float
  for (int i = 0; i < 30; ++i) xdo({"click", "5"});
  EXPECT_DOUBLE_EQ(f_->display.zoom_level, 0.3);
  EXPECT_EQ(geometry(), "60x30+300+200");
}

// A region zoomed past the drawing cap holds only the screen's part of it, and a move draws the part now shown.
TEST_F(FloatWindowTest, AHugeZoomDrawsOnlyTheVisiblePartAndFollowsMoves) {
  cv::Mat halves(1000, 1700, CV_8UC3, cv::Scalar(220, 30, 30));
  halves(cv::Rect(850, 0, 850, 1000)).setTo(cv::Scalar(30, 30, 220));  // red left, blue right
  shot_->_show_and_translate(Image(halves), 0, 0);
  pump(100);
  FloatContext& big = *shot_->float_contexts().back();
  big.display.zoom_level = 5.0;  // 8500 x 5000
  shot_->_render_float_canvas();
  pump(100);
  std::string photo;
  for (std::istringstream in(tk({big.canvas, "find", "withtag", "base"})); in >> photo;)
    if (tk({big.canvas, "type", photo}) == "image") photo = tk({big.canvas, "itemcget", photo, "-image"});
  EXPECT_EQ(tk({"image", "width", photo}) + "x" + tk({"image", "height", photo}), "1280x800");
  EXPECT_EQ(tk({"winfo", "width", big.win}), "8500") << "the float itself keeps its zoomed size";
  EXPECT_GT(XProbe::count_near(probe_.grab(600, 300, 50, 50), 0xDC1E1E, 8), 2400);

  // Region column 850 (the border) lands at canvas 4250: on the screen at 250 once the float is at -4000.
  big.move_to({-4000, 0});
  pump(150);
  EXPECT_GT(XProbe::count_near(probe_.grab(150, 300, 50, 50), 0xDC1E1E, 8), 2400);
  EXPECT_GT(XProbe::count_near(probe_.grab(400, 300, 50, 50), 0x1E1EDC, 8), 2400);
}

TEST_F(FloatWindowTest, CtrlWheelChangesOpacityWithoutRedrawing) {
  move(350, 250);
  EXPECT_DOUBLE_EQ(opacity(), 1.0);
  xdo({"keydown", "ctrl"});
  xdo({"click", "5"});
  xdo({"click", "5"});
  xdo({"keyup", "ctrl"});
  EXPECT_NEAR(f_->display.float_alpha, 0.8, 1e-9);
  EXPECT_NEAR(opacity(), 0.8, 1e-3);
  EXPECT_DOUBLE_EQ(f_->display.zoom_level, 1.0);
}

TEST_F(FloatWindowTest, ClickThroughPassesClicksUntilCtrlIsHeld) {
  move(350, 250);
  xdo({"key", "alt+x"});
  ASSERT_TRUE(f_->display.penetrate_mode);
  EXPECT_NEAR(opacity(), 0.5, 1e-3);
  EXPECT_NE(tk({"winfo", "exists", f_->win + ".hint1"}), "0");
  EXPECT_EQ(tk({f_->win + ".hint1.l", "cget", "-text"}),
            "鼠标已穿透截图，按住Ctrl键，可以移动，滚轮调节透明度，再次点击退出");

  xdo({"click", "1"});
  EXPECT_EQ(clicks_under_, 1) << "the click went through to the window below";

  // While Ctrl is held the float takes the mouse again: a drag moves it, the wheel cannot zoom it.
  xdo({"keydown", "ctrl"});
  pump(120);
  drag({350, 250}, {410, 290});
  EXPECT_EQ(clicks_under_, 1);
  EXPECT_EQ(geometry(), "200x100+360+240");
  xdo({"click", "4"});
  EXPECT_DOUBLE_EQ(f_->display.zoom_level, 1.0);
  EXPECT_NEAR(f_->display.float_alpha, 0.6, 1e-9) << "Ctrl+wheel still sets the opacity";
  xdo({"keyup", "ctrl"});
  pump(120);
  move(420, 260);
  xdo({"click", "1"});
  EXPECT_EQ(clicks_under_, 2);

  shot_->_toggle_penetrate_mode();
  EXPECT_FALSE(f_->display.penetrate_mode);
  EXPECT_DOUBLE_EQ(f_->display.float_alpha, 1.0);
  pump(120);
  EXPECT_NEAR(opacity(), 1.0, 1e-3);
  xdo({"click", "1"});
  EXPECT_EQ(clicks_under_, 2) << "the float takes its clicks again";
}

TEST_F(FloatWindowTest, OverlaysDrawInTheirBoxesAndTheDisplayCycles) {
  f_->display.translate_results = {{"保存文档", 10, 10, 120, 30, 12}};
  f_->display.ocr_overlay_results = {{"Save the document", 150, 60, 100, 30, 9}};  // reaches past the image
  shot_->_render_float_canvas();
  pump(50);
  EXPECT_EQ(items("trans_text"), 1);
  EXPECT_EQ(items("ocr_text"), 0);
  EXPECT_EQ(tk({f_->canvas, "coords", "trans_bg"}), "10.0 10.0 130.0 40.0");
  EXPECT_GT(XProbe::count_near(probe_.grab(310, 210, 120, 30), 0xE53935, 60), 20) << "red text on white";
  EXPECT_GT(XProbe::count_colour(probe_.grab(310, 210, 120, 30), 0xFFFFFF), 1000);

  f_->display.show_ocr_overlay = true;
  shot_->_render_float_canvas();
  EXPECT_EQ(tk({f_->canvas, "coords", "ocr_bg"}), "150.0 60.0 200.0 90.0") << "clipped to the image";
  const std::string all = tk({f_->canvas, "find", "all"});
  EXPECT_LT(all.find(tk({f_->canvas, "find", "withtag", "trans_text"})),
            all.find(tk({f_->canvas, "find", "withtag", "ocr_text"})))
      << "recognition above translation";

  // Space on the float: translation only, plain, recognition, translation ...
  move(350, 250);
  xdo({"key", "space"});
  EXPECT_EQ(items("trans_text") * 10 + items("ocr_text"), 10);
  xdo({"key", "space"});
  EXPECT_EQ(items("trans_text") * 10 + items("ocr_text"), 0);
  xdo({"key", "space"});
  EXPECT_EQ(items("trans_text") * 10 + items("ocr_text"), 1);

  // Zoomed, the boxes and font sizes scale; font sizes never fall below 4.
  f_->display.zoom_level = 2.0;
  shot_->_render_float_canvas();
  EXPECT_EQ(tk({f_->canvas, "coords", "ocr_bg"}), "299.0 119.0 400.0 181.0") << "a pixel beyond the text's edges";
  EXPECT_EQ(tk({"font", "actual", tk({f_->canvas, "itemcget", "ocr_text", "-font"}), "-size"}), "18");
}

// Source text edge to edge in its box, whose edges fall between pixels at these zooms: none of its dark pixels may
// show past the white box drawn over it.
TEST_F(FloatWindowTest, AtAZoomNoPixelOfTheSourceTextShowsPastItsBox) {
  const OverlayText line{"保存", 13, 51, 151, 29, 12};
  cv::Mat region(100, 200, CV_8UC3, cv::Scalar(255, 255, 255));
  region(cv::Rect(line.left, line.top, line.width, line.height)).setTo(cv::Scalar(0, 0, 0));
  shot_->_show_and_translate(Image(region), 560, 300);
  pump(150);
  FloatContext& g = *shot_->float_contexts().back();
  g.display.translate_results = {line};
  for (const double zoom : {1.1, 1.21, 0.9, 1.0}) {
    g.display.zoom_level = zoom;
    shot_->_render_float_canvas();
    pump(100);
    const auto shown = probe_.grab(560, 300, zoomed(200, zoom), zoomed(100, zoom));
    EXPECT_EQ(XProbe::count_near(shown, 0x000000, 200), 0) << "at zoom " << zoom;
  }
}

TEST_F(FloatWindowTest, EscapeClosesTheFloatItWasPressedOn) {
  shot_->_show_and_translate(solid(100, 60, {200, 40, 40}), 700, 500);
  pump(100);
  ASSERT_EQ(shot_->float_contexts().size(), 2u);
  const std::string second = shot_->float_contexts().back()->win;
  EXPECT_EQ(shot_->current()->win, second);

  // Pressing the first float makes it current; Escape closes it and the other stays.
  move(350, 250);
  xdo({"click", "1"});
  EXPECT_EQ(shot_->current(), f_);
  xdo({"key", "Escape"});
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  EXPECT_EQ(shot_->float_contexts().front()->win, second);
  EXPECT_EQ(shot_->current(), nullptr) << "no float is current until one is pressed";
  EXPECT_EQ(tk({"winfo", "exists", ".qv_float1"}), "0");

  // With no float current the display cycle and the translate action do nothing.
  shot_->_do_toggle_action();
  shot_->_do_translate_action();
  EXPECT_FALSE(shot_->translating());
}

}  // namespace
}  // namespace qv
