#include <gtest/gtest.h>

#include <filesystem>

#include "recognition/capture_around_mouse.h"
#include "recognition/recognizer.h"
#include "screen_painter.h"
#include "tests/unit/recognition/layout_fixture.h"
#include "tests/unit/recognition/scenes.h"

namespace qv {
namespace {

using Lines = std::vector<OcrLine>;

const cv::Vec3b kWhite{255, 255, 255};
const cv::Vec3b kDarkTheme{40, 42, 46};
const cv::Vec3b kLightText{225, 228, 232};

// A recognised line's text and its box on the screen.
struct ScreenLine {
  std::string text;
  Rect box;
};

// The box of the pixels of `area` that differ from the background: where the glyphs of a label were drawn.
Rect ink_box(const Image& screen, const Rect& area, cv::Vec3b background) {
  int left = area.right(), top = area.bottom(), right = area.left, bottom = area.top;
  for (int y = area.top; y < area.bottom(); ++y) {
    for (int x = area.left; x < area.right(); ++x) {
      if (screen.mat().at<cv::Vec3b>(y, x) == background) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  return {left, top, right - left, bottom - top};
}

class SmartRangeScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    painter_ = new test::ScreenPainter();
    std::string error;
    engine_ = new std::shared_ptr<platform::OcrEngine>(platform::create_ocr_engine(error));
  }
  static void TearDownTestSuite() {
    delete engine_;
    delete painter_;
  }
  void SetUp() override {
    ASSERT_TRUE(*engine_) << "no OCR engine: the smart range would find nothing";
    config_ = std::make_unique<Config>(std::filesystem::temp_directory_path() / "qv_smart_tests_never_written.json");
    config_->set(cfg::RANGE_EXTEND_MODE, std::string("smart"));
  }
  void TearDown() override { EXPECT_EQ(output_.find("异常"), std::string::npos) << output_; }

  void set_box(int width, int height) {
    config_->set(cfg::RANGE_CAPTURE_WIDTH, width);
    config_->set(cfg::RANGE_CAPTURE_HEIGHT, height);
  }

  // Shows the scene, captures around the point as the hover worker does, runs the smart range on the capture's
  // box and returns the lines on the screen.
  std::optional<std::vector<ScreenLine>> smart_range_at(const test::Scene& scene, int x, int y) {
    painter_->show(scene.image);
    ScreenCapture capture(*config_);
    const CaptureResult c = capture.capture_around_mouse(x, y);
    capture.close();
    const Recognizer recognizer(*config_, *engine_);
    std::optional<SmartRangeResult> result;
    output_ = test::printed_by([&] {
      result = recognizer._smart_range_ocr(c.image, c.left, c.top, c.extend_left, c.extend_left + c.box_width());
    });
    if (!result) return std::nullopt;
    std::vector<ScreenLine> lines;
    for (const OcrLine& l : result->lines)
      lines.push_back({l.text, {c.left + l.left, c.top + l.top, l.right - l.left, l.bottom - l.top}});
    return lines;
  }

  // Each line's text is its label's, and its box that of the label's glyphs, give or take the engine's rounding.
  void expect_lines(const std::vector<ScreenLine>& lines, const test::Scene& scene, cv::Vec3b background) {
    std::vector<std::string> got, expected;
    for (const ScreenLine& l : lines) got.push_back(l.text);
    for (const auto& row : scene.rows)
      for (const test::SceneLabel& label : row) expected.push_back(label.text);
    ASSERT_EQ(got, expected) << output_;
    size_t i = 0;
    for (const auto& row : scene.rows) {
      for (const test::SceneLabel& label : row) {
        const Rect ink = ink_box(scene.image, label.box, background), box = lines[i++].box;
        SCOPED_TRACE(label.text);
        EXPECT_NEAR(box.left, ink.left, 3);
        EXPECT_NEAR(box.right(), ink.right(), 3);
        EXPECT_NEAR(box.top, ink.top, 3);
        EXPECT_NEAR(box.bottom(), ink.bottom(), 3);
      }
    }
  }

  static test::ScreenPainter* painter_;
  static std::shared_ptr<platform::OcrEngine>* engine_;
  std::unique_ptr<Config> config_;
  std::string output_;
};

test::ScreenPainter* SmartRangeScreen::painter_ = nullptr;
std::shared_ptr<platform::OcrEngine>* SmartRangeScreen::engine_ = nullptr;

TEST_F(SmartRangeScreen, FollowsALineBeyondTheCaptureAndLeavesOthersOut) {
  test::SceneBuilder screen("screen", 1280, 800, kWhite);
  const std::string long_line = "Restore the previous session and reopen every file that was left unsaved";
  screen.row().label("Sidebar heading", 40, 300, 15);  // above the box's lines, left of the box
  screen.row().label(long_line, 500, 400, 15);         // starts in the box, ends far right of the capture
  screen.row().label("Details", 600, 440, 15);         // inside the box
  test::Scene scene = screen.build();
  scene.rows.erase(scene.rows.begin());  // drawn, but not expected back
  ASSERT_GT(scene.rows[0][0].box.right(), 320 + 640 + 50);  // the capture spans screen columns 320..960

  const auto lines = smart_range_at(scene, 640, 400);
  ASSERT_TRUE(lines) << output_;
  expect_lines(*lines, scene, kWhite);
  EXPECT_NE(output_.find("[智能范围] 原宽400px→智能宽"), std::string::npos) << output_;
}

// Small boxes, whose strips are several times as wide as they are high, on light and dark themes: every line comes
// back whole, with no word cut or read twice and no space lost, also a long URL and light grey text. A dense list
// keeps its rows apart.
TEST_F(SmartRangeScreen, ReadsWholeLinesInSmallBoxesAndDenseLists) {
  std::vector<test::SmartScene> scenes = test::smart_scenes();
  for (test::SmartScene& s : test::smart_strip_scenes()) scenes.push_back(std::move(s));
  for (const test::SmartScene& s : scenes) {
    SCOPED_TRACE(s.screen.name);
    set_box(s.box_width, s.box_height);
    const auto lines = smart_range_at(s.screen, s.x, s.y);
    ASSERT_TRUE(lines) << output_;
    expect_lines(*lines, s.screen, s.background);
    EXPECT_EQ(output_.find("异常"), std::string::npos) << output_;
  }
}

// The box moves to the screen's top-left corner; the strip starts at the screen's left edge, and the line is
// followed rightwards from it.
TEST_F(SmartRangeScreen, ReadsALineAtTheScreensLeftAndTopEdges) {
  set_box(100, 50);
  test::SceneBuilder screen("screen", 1280, 800, kWhite);
  screen.label("Open the folder of recent files", 3, 4, 15);
  const test::Scene scene = screen.build();
  const auto lines = smart_range_at(scene, 20, 10);
  ASSERT_TRUE(lines) << output_;
  expect_lines(*lines, scene, kWhite);
}

TEST_F(SmartRangeScreen, NoLineTouchingTheBoxGivesNoResult) {
  test::SceneBuilder screen("screen", 1280, 800, kWhite);
  screen.label("Far away on the left", 250, 400, 15);  // in the strip (from 200), left of the box (from 600)
  EXPECT_FALSE(smart_range_at(screen.build(), 800, 400));
  EXPECT_NE(output_.find("[OCR] 识别1项"), std::string::npos) << "the line was read, then left out: " << output_;
}

}  // namespace
}  // namespace qv
