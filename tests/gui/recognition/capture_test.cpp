/*
 * Paints one known picture over the whole X screen, then checks that grabs, and captures cut
 * around a point, bring back those pixels. As a colour tells its own position, a result shifted by
 * one pixel shows up as a wrong colour. The suite paints once and the tests only read the screen,
 * each through a grabber or capture of its own. The expected numbers need a screen of 1280x800
 * and, where a test sets nothing, a box of 400x300 with margins of 120.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/screen_grabber.h"
#include "recognition/capture_around_mouse.h"
#include "screen_painter.h"

namespace qv {
namespace {

// Every screen pixel has its own colour: red and green are the low bytes of x and y, blue holds the high bits.
cv::Vec3b pattern(int x, int y) {
  // (300, 520) gives 44, 8 and 18: 300 & 255, 520 & 255, and 1 << 4 | 2. With four bits of blue
  // per axis, colours stay unique up to coordinate 4095.
  return {static_cast<uchar>(x & 0xFF), static_cast<uchar>(y & 0xFF),
          static_cast<uchar>(((x >> 8) << 4) | (y >> 8))};
}

class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    painter_ = new test::ScreenPainter();
    cv::Mat rgb(painter_->height(), painter_->width(), CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y)
      for (int x = 0; x < rgb.cols; ++x) rgb.at<cv::Vec3b>(y, x) = pattern(x, y);
    // The painter has to outlive the tests: they grab what its window shows.
    painter_->show(Image(rgb));
  }
  static void TearDownTestSuite() { delete painter_; }

  static std::filesystem::path settings_file() {
    return std::filesystem::temp_directory_path() / "qv_capture_tests_never_written.json";
  }

  static test::ScreenPainter* painter_;
};

test::ScreenPainter* ScreenTest::painter_ = nullptr;

TEST_F(ScreenTest, GrabberDeliversBgrxPixelsOfAnyRectangle) {
  const auto grabber = platform::open_screen_grabber();
  EXPECT_EQ(grabber->virtual_screen(), (Rect{0, 0, 1280, 800}));
  const Rect rect{100, 200, 300, 40};
  const Image bgrx = grabber->grab(rect);
  // A wrong type or size must stop the test here, or the at<> reads below would leave the pixel
  // data.
  ASSERT_EQ(bgrx.mat().type(), CV_8UC4);
  ASSERT_EQ(bgrx.width(), rect.width);
  ASSERT_EQ(bgrx.height(), rect.height);
  int wrong = 0;
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const cv::Vec4b p = bgrx.mat().at<cv::Vec4b>(y, x);
      const cv::Vec3b want = pattern(rect.left + x, rect.top + y);
      // Blue comes first in the grab but last in the pattern; the fourth byte is not compared.
      wrong += p[0] != want[2] || p[1] != want[1] || p[2] != want[0];
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenTest, BadRectanglesFailCleanly) {
  const auto grabber = platform::open_screen_grabber();
  // In turn: past the right and bottom edges (1400, 900), left of the screen, no width, negative
  // height.
  for (const Rect bad : {Rect{1200, 700, 200, 200}, Rect{-10, 0, 50, 50}, Rect{0, 0, 0, 10}, Rect{0, 0, 10, -1}}) {
    EXPECT_THROW(grabber->grab(bad), platform::GrabError) << bad.left << "," << bad.top;
  }
  EXPECT_EQ(grabber->grab({1270, 790, 10, 10}).width(), 10);  // the connection still works
}

TEST_F(ScreenTest, CloseIsIdempotentAndWaitsForGrabsOnOtherThreads) {
  const auto grabber = platform::open_screen_grabber();
  std::atomic<int> grabbed = 0, refused = 0, wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        try {
          const Image bgrx = grabber->grab({t * 100, i * 10, 64, 8});
          const cv::Vec4b p = bgrx.mat().at<cv::Vec4b>(0, 0);
          wrong += p[2] != pattern(t * 100, i * 10)[0];
          ++grabbed;
        } catch (const platform::GrabError&) {
          ++refused;
        }
      }
    });
  }
  while (grabbed < 20) std::this_thread::yield();
  // At least 20 grabs have succeeded, and the threads may still be busy: a grab from here on has
  // to succeed whole or throw GrabError.
  grabber->close();
  grabber->close();
  for (auto& t : threads) t.join();
  // 4 threads of 40 grabs each. How many are refused depends on timing, so only the sum is
  // checked.
  EXPECT_EQ(grabbed + refused, 160);
  EXPECT_EQ(wrong, 0);
  EXPECT_THROW(grabber->grab({0, 0, 10, 10}), platform::GrabError);
  EXPECT_THROW(grabber->virtual_screen(), platform::GrabError);
}

TEST_F(ScreenTest, CaptureAroundMouseAtAllFourEdges) {
  struct Case {
    int x, y;
    int left, top, width, height, extend_left, extend_right;
  };
  // At x = 250 the box spans 50..450: the left margin has room for 50, and the 70 it lacks go to
  // the right (190). At x = 100 the box would start at -100 and is moved to 0. The right and
  // bottom edges cut instead: at x = 1200 the box spans 1000..1400, so extend_right is 1280 - 1400
  // = -120.
  const Case cases[] = {
      {640, 400, 320, 250, 640, 300, 120, 120},
      {250, 400, 0, 250, 640, 300, 50, 190},
      {100, 50, 0, 0, 640, 300, 0, 240},
      {1000, 790, 680, 640, 600, 160, 120, 80},
      {1200, 400, 880, 250, 400, 300, 120, -120},
  };
  Config config(settings_file());
  ScreenCapture capture(config);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "point " << c.x << "," << c.y);
    const CaptureResult r = capture.capture_around_mouse(c.x, c.y);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.extend_left, c.extend_left);
    EXPECT_EQ(r.extend_right, c.extend_right);
    ASSERT_EQ(r.image.mat().type(), CV_8UC3);
    ASSERT_EQ(r.image.width(), c.width);
    ASSERT_EQ(r.image.height(), c.height);
    // Opposite corners pin down both origin and extent; unlike the raw grab, these pixels are RGB.
    EXPECT_EQ(r.image.mat().at<cv::Vec3b>(0, 0), pattern(c.left, c.top));
    EXPECT_EQ(r.image.mat().at<cv::Vec3b>(c.height - 1, c.width - 1),
              pattern(c.left + c.width - 1, c.top + c.height - 1));
  }
  capture.close();
  capture.close();
  EXPECT_THROW(capture.capture_around_mouse(640, 400), platform::GrabError);
}

TEST_F(ScreenTest, CaptureSettingsAreReadEachTimeAndKeptMeaningful) {
  Config config(settings_file());
  ScreenCapture capture(config);
  config.set(cfg::RANGE_CAPTURE_WIDTH, 100);
  config.set(cfg::RANGE_CAPTURE_HEIGHT, 50);
  CaptureResult r = capture.capture_around_mouse(640, 400);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.image.width(), r.image.height()), std::make_tuple(470, 375, 340, 50));
  EXPECT_EQ(r.box_width(), 100);
  r = capture.capture_around_mouse(1250, 400);  // the right screen edge cuts into the box
  // The box spans 1200..1300 and the capture 1080..1280: 120 + 100 - 20 = 200, while box_width()
  // still tells the uncut width.
  EXPECT_EQ(std::make_tuple(r.image.width(), r.extend_right, r.box_width()), std::make_tuple(200, -20, 100));

  // A hand-edited file may hold sizes of zero or below: the settings fall back to the built-in box.
  config.set(cfg::RANGE_CAPTURE_WIDTH, -5);
  config.set(cfg::RANGE_CAPTURE_HEIGHT, 0);
  // A negative margin falls back to 120 too; clamped to 0 it would give left 440 and width 400.
  config.set(cfg::SMART_EXTEND_PX, -10);
  r = capture.capture_around_mouse(640, 400);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.image.width(), r.image.height(), r.extend_left, r.extend_right),
            std::make_tuple(320, 250, 640, 300, 120, 120));
  EXPECT_EQ(r.box_width(), 400);
}

}  // namespace
}  // namespace qv
