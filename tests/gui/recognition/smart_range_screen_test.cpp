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
    config_ = std::make_unique<Config>(std::filesystem::temp_directory_path() / "qv_smart_tests_never_written.json");
  }

  // Captures around the point as the hover worker does and runs the smart range on it.
  std::optional<SmartRangeResult> smart_range_at(int x, int y, CaptureResult* capture_out = nullptr) {
    ScreenCapture capture(*config_);
    const CaptureResult c = capture.capture_around_mouse(x, y);
    capture.close();
    const Recognizer recognizer(*config_, *engine_);
    std::optional<SmartRangeResult> result;
    output_ = test::printed_by([&] {
      result = recognizer._smart_range_ocr(c.image, c.left, c.top, c.extend_left,
                                           c.extend_left + config_->get(cfg::RANGE_CAPTURE_WIDTH));
    });
    if (capture_out) *capture_out = c;
    return result;
  }

  static test::ScreenPainter* painter_;
  static std::shared_ptr<platform::OcrEngine>* engine_;
  std::unique_ptr<Config> config_;
  std::string output_;
};

test::ScreenPainter* SmartRangeScreen::painter_ = nullptr;
std::shared_ptr<platform::OcrEngine>* SmartRangeScreen::engine_ = nullptr;

std::vector<std::string> texts(const Lines& lines) {
  std::vector<std::string> out;
  for (const OcrLine& l : lines) out.push_back(l.text);
  return out;
}

TEST_F(SmartRangeScreen, FollowsALineBeyondTheCaptureAndLeavesOthersOut) {
  ASSERT_TRUE(*engine_);
  test::SceneBuilder screen("screen", 1280, 800, {255, 255, 255});
  const std::string long_line = "Restore the previous session and reopen every file that was left unsaved";
  screen.label("Sidebar heading", 40, 300, 15);         // above the box's lines, left of the box
  screen.label(long_line, 500, 400, 15);               // starts in the box, ends far right of the capture
  screen.label("Details", 600, 440, 15);               // inside the box
  painter_->show(screen.build().image);
  const int line_end = 500 + screen.text_width(long_line, 15);
  ASSERT_GT(line_end, 320 + 640 + 50);  // the capture spans screen columns 320..960

  CaptureResult capture;
  const auto result = smart_range_at(640, 400, &capture);
  ASSERT_TRUE(result) << output_;
  EXPECT_EQ(texts(result->lines), (std::vector<std::string>{long_line, "Details"}));
  EXPECT_GT(result->lines[0].right, capture.image.width());  // in capture pixels, past its right edge
  EXPECT_NEAR(capture.left + result->lines[0].right, line_end, 4);
  EXPECT_NE(output_.find("[智能范围] 原宽400px→智能宽"), std::string::npos) << output_;
}

TEST_F(SmartRangeScreen, SmallBoxIsRecognisedInPieces) {
  // A 100x50 box: the strip is 900 px wide, above the one-call limit of 340 px for 50 rows.
  ASSERT_TRUE(*engine_);
  config_->set(cfg::RANGE_CAPTURE_WIDTH, 100);
  config_->set(cfg::RANGE_CAPTURE_HEIGHT, 50);
  test::SceneBuilder screen("screen", 1280, 800, {255, 255, 255});
  screen.labels({"Choose", "where", "the", "downloaded", "files", "are", "kept"}, 560, 600, 6, 15);
  painter_->show(screen.build().image);

  CaptureResult capture;
  const auto result = smart_range_at(640, 608, &capture);
  ASSERT_TRUE(result) << output_;
  ASSERT_EQ(result->lines.size(), 1u) << output_;
  EXPECT_EQ(result->lines[0].text.rfind("Choose where the", 0), 0u) << result->lines[0].text;
  EXPECT_NEAR(capture.left + result->lines[0].left, 560, 3);
  size_t calls = 0;
  for (size_t at = output_.find("[OCR] "); at != std::string::npos; at = output_.find("[OCR] ", at + 1)) ++calls;
  EXPECT_GE(calls, 2u) << output_;
}

TEST_F(SmartRangeScreen, NoLineTouchingTheBoxGivesNoResult) {
  test::SceneBuilder screen("screen", 1280, 800, {255, 255, 255});
  screen.label("Far away on the left", 20, 400, 15);
  painter_->show(screen.build().image);
  EXPECT_FALSE(smart_range_at(800, 400));
}

}  // namespace
}  // namespace qv
