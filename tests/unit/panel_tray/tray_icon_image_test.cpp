// The tray icon's picture: which file is taken, what a broken one prints, and the drawn stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "panel/tray_icon.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

cv::Vec4b at(const cv::Mat& img, int x, int y) { return img.at<cv::Vec4b>(y, x); }

// Gives each test a fresh folder with an empty res subfolder, and collects std::cout in out_ so
// that messages can be checked.
class TrayIconImage : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qv_tray_image_" + std::to_string(::getpid()));
    // The path depends only on the process id, so tests in one process share it and leftovers must
    // go first.
    fs::remove_all(root_);
    fs::create_directories(root_ / "res");
    old_ = std::cout.rdbuf(out_.rdbuf());
  }
  void TearDown() override {
    // std::cout outlives the fixture; without this it would keep pointing at the buffer of the
    // destroyed out_.
    std::cout.rdbuf(old_);
    fs::remove_all(root_);
  }
  void copy_resource(const char* name, const fs::path& to) {
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "resources" / name, to);
  }
  static bool is_drawn_disc(const cv::Mat& img) {
    return at(img, 15, 15) == cv::Vec4b(255, 255, 255, 255) && at(img, 5, 15) == cv::Vec4b(74, 144, 217, 255) &&
           at(img, 0, 0)[3] == 0;
  }

  fs::path root_;
  std::ostringstream out_;
  std::streambuf* old_ = nullptr;
};

TEST_F(TrayIconImage, WithoutFilesTheIconIsABlueDiscWithAWhiteCentre) {
  const cv::Mat img = TrayIcon::_load_tray_icon_image(root_ / "res");
  ASSERT_EQ(img.size(), cv::Size(32, 32));
  ASSERT_EQ(img.type(), CV_8UC4);
  EXPECT_TRUE(is_drawn_disc(img));
  EXPECT_EQ(at(img, 30, 15)[3], 0) << "outside the disc";
  EXPECT_EQ(out_.str(), "") << "missing files are skipped silently";
}

TEST_F(TrayIconImage, ABrokenFileIsReportedAndTheSearchGoesOnIntoTheParentFolder) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // loader runs.
  std::ofstream(root_ / "res" / "Quorvantis.ico") << "not an icon";
  copy_resource("Quorvantis.ico", root_ / "Quorvantis.ico");
  const cv::Mat img = TrayIcon::_load_tray_icon_image(root_ / "res");
  ASSERT_EQ(img.size(), cv::Size(32, 32));
  EXPECT_FALSE(is_drawn_disc(img));
  const std::string out = out_.str();
  // With position 0, rfind can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(out.rfind("[托盘] 加载图标失败 " + (root_ / "res" / "Quorvantis.ico").string() + ": ", 0), 0u) << out;
  // A single newline means the valid file in the parent folder added no message.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST_F(TrayIconImage, TheIcoComesBeforeThePngAndKeepsItsTransparency) {
  // Different artwork in the two files shows which one was taken.
  copy_resource("Quorvantis商标.png", root_ / "res" / "Quorvantis.png");
  const cv::Mat from_png = TrayIcon::_load_tray_icon_image(root_ / "res");
  copy_resource("Quorvantis.ico", root_ / "res" / "Quorvantis.ico");
  const cv::Mat from_ico = TrayIcon::_load_tray_icon_image(root_ / "res");
  // This folder does not exist and its parent root_ holds no icon either, so the drawn disc comes
  // back for comparison.
  const cv::Mat drawn = TrayIcon::_load_tray_icon_image(root_ / "nothing here");
  for (const cv::Mat* img : {&from_png, &from_ico}) {
    ASSERT_EQ(img->size(), cv::Size(32, 32));
    // NORM_INF is the largest difference in any channel, so one clearly different pixel is enough.
    EXPECT_GT(cv::norm(*img, drawn, cv::NORM_INF), 40) << "not the drawn stand-in";
    EXPECT_EQ(at(*img, 0, 0)[3], 0) << "a transparent corner survives the scaling";
    EXPECT_EQ(at(*img, 16, 16)[3], 255);
  }
  EXPECT_GT(cv::norm(from_ico, from_png, cv::NORM_INF), 40);
  // With the PNG gone the picture must stay exactly the same, which shows that the ICO was chosen
  // while both were there.
  fs::remove(root_ / "res" / "Quorvantis.png");
  EXPECT_EQ(cv::norm(TrayIcon::_load_tray_icon_image(root_ / "res"), from_ico, cv::NORM_INF), 0);
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace qv
