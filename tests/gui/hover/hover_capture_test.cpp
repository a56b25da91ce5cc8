// What the program grabs for recognition never holds a window of its own: the hover box, and the frozen screen of
// a screenshot or range-mark selection, with the stage indicator, a result window, a hover layer and a range mark
// on screen. In-process on Xvfb with the real grabber, the real windows and the real selection overlay.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "hover/hover_parts.h"
#include "hover/hover_view.h"
#include "screenshot/selection_overlay.h"
#include "tests/support/x11_probe.h"

namespace qv {
namespace {

using test::XProbe;

class NoTranslator : public HoverTranslator {
 public:
  std::vector<std::string> translate_batch(const std::vector<std::string>& t, const BatchProgress&) const override {
    return std::vector<std::string>(t.size());
  }
  std::string stats() const override { return {}; }
};

// The hover box around (400, 250) with the default settings.
constexpr Rect kBox{80, 100, 640, 300};

class HoverCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("hover_capture_tests", &error);
    ASSERT_TRUE(tk_) << error;
    ws_ = platform::make_window_system();
    // Some application's window: black lines on white, the pixels every grab must find unchanged.
    tk_->call({"wm", "overrideredirect", ".", 1});
    tk_->call({"wm", "geometry", ".", "800x400+100+100"});
    tk_->call({".", "configure", "-background", "#FFFFFF"});
    for (int i = 0; i < 6; ++i) {
      const std::string label = ".l" + std::to_string(i);
      tk_->call({"label", label, "-text", "Export the selected pages as a portable document", "-background",
                 "#FFFFFF", "-foreground", "#000000", "-font", tk::Arg{"DejaVu Sans", 14}});
      tk_->call({"place", label, "-x", 20, "-y", 10 + 40 * i});
    }
    pump(300);
    state_.mouse_x = 400;
    state_.mouse_y = 250;
    view_ = std::make_unique<HoverView>(tk_, config_, *ws_, state_, translator_, HoverPanel{});
    mark_ = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  }
  void TearDown() override {
    mark_.reset();
    view_.reset();
    tk_.reset();
  }
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Every window of the program that hover shows, over the box.
  void show_all() {
    config_.set(cfg::RANGE_INTERACT_MODE, "highlight");
    view_->show_indicator("ocr");
    view_->add_result_line({"Open", "打开文件", 20, 10, 120, 30, false}, 300, 200);
    view_->show_interact_layer({{"Save", "Save", 20, 10, 200, 30, false}, {"Close", "Close", 20, 50, 200, 70, false}},
                               150, 280);
    mark_->show({{"Export", 10, 10, 300, 30}}, 400, 330, BoxRect{400, 330, 700, 390});
    pump(150);
  }
  static int differing(const Image& rgb, const std::vector<uint32_t>& screen) {
    const cv::Mat& m = rgb.mat();
    int n = 0;
    for (int y = 0; y < m.rows; ++y)
      for (int x = 0; x < m.cols; ++x) {
        const cv::Vec3b p = m.at<cv::Vec3b>(y, x);
        n += ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]) != screen[size_t(y) * m.cols + x];
      }
    return n;
  }

  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<platform::WindowSystem> ws_;
  Config config_{"/nonexistent/settings.json"};
  HoverState state_;
  NoTranslator translator_;
  std::unique_ptr<HoverView> view_;
  std::shared_ptr<InteractLayer> mark_;
  XProbe probe_;
};

TEST_F(HoverCapture, GrabsHoldNoneOfTheProgramsHoverWindows) {
  struct Case {
    const char* name;
    const char* kind;  // "hover", "screenshot", "range mark"
    bool mark_after;   // the range mark is on screen again afterwards
  };
  const Case cases[] = {{"hover box", "hover", false},
                        {"Alt+2 frozen screen", "screenshot", true},
                        {"Alt+3 frozen screen", "range mark", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kind = c.kind;
    const auto clean = probe_.grab(kBox.left, kBox.top, kBox.width, kBox.height);
    show_all();
    ASSERT_GT(test::XProbe::count_colour(probe_.grab(kBox.left, kBox.top, kBox.width, kBox.height), 0xE8F0FE), 100);

    Image grabbed;
    if (kind == "hover") {
      ScreenCapture screen(config_);
      ClearedCapture capture(screen, *tk_, [this] { return GrabClearing{view_->clear_for_grab({mark_}), {}}; });
      auto job = std::async(std::launch::async, [&] { return capture.capture_around_mouse(400, 250); });
      while (job.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) tk_->call({"update"});
      const CaptureResult cap = job.get();
      ASSERT_EQ((Rect{cap.left, cap.top, cap.image.width(), cap.image.height()}), kBox);
      grabbed = cap.image;
    } else {
      // As the application opens a selection: the windows leave, the screen below repaints, then it is frozen.
      ASSERT_TRUE(view_->begin_freeze({mark_}));
      pump(int(HoverView::kRepaint.count()));
      SelectionOverlay overlay(
          tk_, *ws_, [&](const Image& region, int, int, bool) { grabbed = region; }, [this] { view_->end_freeze(); });
      overlay.start(kind == "range mark");
      overlay._on_press(kBox.left, kBox.top);
      overlay._on_drag(kBox.right(), kBox.bottom());
      overlay._on_release(kBox.right(), kBox.bottom());
      pump(150);
    }
    ASSERT_EQ(grabbed.width(), kBox.width);
    ASSERT_EQ(grabbed.height(), kBox.height);
    EXPECT_EQ(differing(grabbed, clean), 0) << "the grab equals the screen without the program's windows";

    EXPECT_FALSE(view_->overlay().visible());
    EXPECT_FALSE(view_->indicator().model().stage().has_value());
    EXPECT_FALSE(view_->interact_layer());
    EXPECT_EQ(mark_->visible(), c.mark_after);
    const auto after = probe_.grab(kBox.left, kBox.top, kBox.width, kBox.height);
    EXPECT_EQ(XProbe::count_colour(after, 0xE8F0FE) > 100, c.mark_after) << "a range mark returns after a freeze";
    mark_->hide();
    pump(100);
  }
}

}  // namespace
}  // namespace qv
