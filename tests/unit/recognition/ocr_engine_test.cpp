#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "layout_fixture.h"
#include "platform/ocr_engine.h"
#include "platform/tesseract/panel_normalise.h"
#include "platform/tesseract/tesseract_engine.h"
#include "platform/tesseract/text_bands.h"
#include "recognition/recognizer.h"
#include "scenes.h"

namespace qv {
namespace {

std::shared_ptr<platform::OcrEngine> shared_engine() {
  static const std::shared_ptr<platform::OcrEngine> engine = [] {
    std::string error;
    auto e = platform::create_ocr_engine(error);
    EXPECT_TRUE(e) << error;
    return e;
  }();
  return engine;
}

// The bounds of the pixels that differ from the background colour.
cv::Rect ink_bounds(const Image& rgb, cv::Vec3b background) {
  cv::Mat diff;
  cv::absdiff(rgb.mat(), cv::Scalar(background[0], background[1], background[2]), diff);
  cv::Mat grey;
  cv::cvtColor(diff, grey, cv::COLOR_RGB2GRAY);
  return cv::boundingRect(grey > 40);
}

TEST(OcrEngine, BoxesAreInPixelsOfTheGivenImage) {
  test::SceneBuilder b("one label", 400, 120, {255, 255, 255});
  b.label("Preferences", 100, 60, 16);
  const test::Scene scene = b.build();
  const platform::OcrOutput out = shared_engine()->recognize(rgb_to_bgr(scene.image));
  ASSERT_EQ(out.items.size(), 1u);
  const platform::OcrItem& item = out.items[0];
  EXPECT_EQ(item.text.substr(0, 11), "Preferences");
  EXPECT_GT(item.confidence, 0.8);
  EXPECT_LE(item.confidence, 1.0);
  const cv::Rect ink = ink_bounds(scene.image, {255, 255, 255});
  ASSERT_EQ(item.box.size(), 4u);
  EXPECT_NEAR(item.box[0].x, ink.x, 3);
  EXPECT_NEAR(item.box[0].y, ink.y, 3);
  EXPECT_NEAR(item.box[2].x, ink.x + ink.width, 3);
  EXPECT_NEAR(item.box[2].y, ink.y + ink.height, 3);
  EXPECT_EQ(out.timings.size(), 3u);
}

TEST(OcrEngine, BlankAndEmptyImagesHaveNoItems) {
  const cv::Mat blank(200, 300, CV_8UC3, cv::Scalar(240, 240, 240));
  EXPECT_TRUE(shared_engine()->recognize(blank).items.empty());
  EXPECT_TRUE(shared_engine()->recognize(cv::Mat()).items.empty());
  EXPECT_THROW(shared_engine()->recognize(cv::Mat(20, 20, CV_8UC4)), std::invalid_argument);
}

TEST(OcrEngine, CallsFromSeveralThreadsAreSerialised) {
  test::SceneBuilder b("two rows", 400, 120, {255, 255, 255});
  b.row().label("Restore the previous session", 10, 20, 15).row().label("Close", 10, 70, 15);
  const cv::Mat bgr = rgb_to_bgr(b.build().image);
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& item : shared_engine()->recognize(bgr).items) out.push_back(item.text);
    return out;
  };
  const std::vector<std::string> alone = texts();
  ASSERT_EQ(alone.size(), 2u);
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&] { r = texts(); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

TEST(OcrEngine, MissingLanguageDataGivesNoEngine) {
  const auto empty = std::filesystem::temp_directory_path() / ("qv_no_tessdata_" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  const char* old = getenv("TESSDATA_PREFIX");
  const std::string saved = old ? old : "";
  setenv("TESSDATA_PREFIX", empty.c_str(), 1);
  std::string error;
  const auto engine = platform::create_ocr_engine(error);
  // The recognition component reports it once; every recognition then yields nothing, silently.
  Config config(test::unused_settings_file());
  std::unique_ptr<Recognizer> recognizer;
  const std::string startup = test::printed_by([&] { recognizer = std::make_unique<Recognizer>(config); });
  old ? setenv("TESSDATA_PREFIX", saved.c_str(), 1) : unsetenv("TESSDATA_PREFIX");
  std::filesystem::remove_all(empty);
  EXPECT_EQ(engine, nullptr);
  EXPECT_NE(error.find("chi_sim+eng"), std::string::npos) << error;
  EXPECT_NE(startup.find("[截图翻译] OCR引擎初始化失败: "), std::string::npos) << startup;
  const Image page(cv::Mat(100, 200, CV_8UC3, cv::Scalar(255, 255, 255)));
  EXPECT_EQ(test::printed_by([&] { EXPECT_TRUE(recognizer->_ocr_with_engine(page).empty()); }), "");
}

TEST(PanelNormalise, PanelsBecomeDarkTextOnWhite) {
  // A blue bar with white text, a mid-grey button with black text, on a light page with dark text.
  test::SceneBuilder b("panels", 400, 200, {240, 240, 240});
  b.label("Page", 10, 10, 15, {20, 20, 20});
  b.fill({0, 60, 400, 30}, {0, 122, 204}).label("Selected", 10, 66, 15, {255, 255, 255});
  b.fill({10, 120, 120, 30}, {160, 160, 160}).label("Browse", 20, 126, 15, {0, 0, 0});
  cv::Mat grey;
  cv::cvtColor(b.build().image.mat(), grey, cv::COLOR_RGB2GRAY);
  const cv::Mat out = platform::normalise_panels(grey);
  for (const cv::Point background : {cv::Point(300, 30), cv::Point(300, 75), cv::Point(120, 145)})
    EXPECT_GE(out.at<uchar>(background), 250) << background;
  // The darkest pixel of each text is dark again: the bar's white text was inverted.
  for (const cv::Rect text : {cv::Rect(10, 60, 100, 30), cv::Rect(20, 120, 80, 30), cv::Rect(10, 10, 60, 20)}) {
    double darkest;
    cv::minMaxLoc(out(text), &darkest);
    EXPECT_LT(darkest, 60) << text;
  }
}

// Screens whose dark areas are no button: the desktop around a window the grab reaches past, a bare dark strip,
// a dark frame of toolbar and sidebar around a light editor. Each dark area must turn white, right up to the
// window's edge, while every text stays dark and a large glyph is left alone; otherwise the page has no blank row
// to cut bands at and the engine reads the dark areas for text.
TEST(PanelNormalise, DarkAreasAroundAndBesideWindowsBecomeWhite) {
  struct Case {
    const char* name;
    std::function<void(test::SceneBuilder&)> draw;
    std::vector<cv::Point> white;  // background pixels that must end up white
    std::vector<cv::Rect> texts;   // each must keep a dark pixel
  };
  const std::vector<Case> cases{
      {"desktop around a window",
       [](test::SceneBuilder& b) {
         b.fill({40, 50, 560, 200}, {255, 255, 255});
         b.label("Save the current document", 60, 70, 16).label("Export the selected pages", 60, 150, 16);
       },
       {{10, 10}, {39, 120}, {600, 120}, {300, 49}, {300, 250}, {620, 290}},
       {{60, 70, 200, 24}, {60, 150, 200, 24}}},
      {"bare dark strip beside a page",
       [](test::SceneBuilder& b) {
         b.fill({0, 0, 640, 40}, {255, 255, 255}).fill({0, 40, 640, 260}, {236, 236, 236});
         b.fill({0, 0, 300, 40}, {0, 0, 0});
         b.label("Recent documents", 20, 100, 16);
       },
       {{150, 20}, {299, 39}},
       {{20, 100, 160, 24}}},
      {"dark frame with light labels around an editor",
       [](test::SceneBuilder& b) {
         b.fill({0, 0, 640, 300}, {255, 255, 255});
         b.fill({0, 0, 640, 40}, {30, 30, 30}).fill({0, 40, 120, 260}, {30, 30, 30});
         b.label("File Edit View", 10, 8, 16, {230, 230, 230}).label("Explorer", 10, 60, 16, {230, 230, 230});
         b.label("int main() {", 140, 60, 16);
       },
       {{600, 20}, {60, 280}, {119, 280}},
       {{10, 8, 120, 24}, {10, 60, 80, 24}, {140, 60, 120, 24}}},
  };
  for (const Case& c : cases) {
    test::SceneBuilder b(c.name, 640, 300, {0, 0, 0});
    c.draw(b);
    const Image rgb = b.build().image;
    cv::Mat bgr;
    cv::cvtColor(rgb.mat(), bgr, cv::COLOR_RGB2BGR);
    const cv::Mat out = platform::prepare_page(bgr);
    for (const cv::Point p : c.white) EXPECT_GE(out.at<uchar>(p), 250) << c.name << " at " << p;
    for (const cv::Rect text : c.texts) {
      double darkest;
      cv::minMaxLoc(out(text), &darkest);
      EXPECT_LT(darkest, 60) << c.name << " in " << text;
    }
  }
  // Glyphs with strokes as wide as a panel keep them: their dark area is most of what it was.
  test::SceneBuilder b("large glyphs", 640, 300, {255, 255, 255});
  b.label("OQ", 40, 40, 140);
  cv::Mat bgr;
  cv::cvtColor(b.build().image.mat(), bgr, cv::COLOR_RGB2BGR);
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  EXPECT_GE(cv::countNonZero(platform::prepare_page(bgr) < 128), 0.9 * cv::countNonZero(grey < 128));
}

// A dark frame around a light area turns white when it touches any edge of the picture (the rest of a desktop or
// of a dark window around what was grabbed). One inside the picture is a bordered box and stays; so do a large
// glyph's strokes cut by the edge, which touching it does not make any wider.
TEST(PanelNormalise, OnlyFramesFromThePicturesEdgeTurnWhite) {
  const auto frame = [](const cv::Rect& outer) {
    return [outer](cv::Mat& grey) {
      grey(outer).setTo(30);
      grey(cv::Rect(outer.x + 20, outer.y + 20, outer.width - 40, outer.height - 40)).setTo(255);
    };
  };
  const struct {
    const char* what;
    std::function<void(cv::Mat&)> draw;
    cv::Point probe;  // a pixel of the dark area
    bool turns_white;
  } cases[] = {
      {"frame at the left edge", frame({0, 40, 150, 120}), {10, 100}, true},
      {"frame at the top edge", frame({70, 0, 150, 120}), {80, 60}, true},
      {"frame at the right edge", frame({150, 40, 150, 120}), {160, 100}, true},
      {"frame at the bottom edge", frame({70, 80, 150, 120}), {80, 140}, true},
      {"frame inside the picture", frame({70, 40, 150, 120}), {80, 100}, false},
      {"a large glyph's strokes cut by the edge",
       [](cv::Mat& grey) {
         grey(cv::Rect(0, 0, 8, 60)).setTo(0);
         grey(cv::Rect(0, 52, 50, 8)).setTo(0);
       },
       {4, 30}, false},
  };
  for (const auto& c : cases) {
    cv::Mat grey(200, 300, CV_8U, cv::Scalar(255));
    c.draw(grey);
    const uchar after = platform::normalise_panels(grey).at<uchar>(c.probe);
    if (c.turns_white) EXPECT_GE(after, 250) << c.what;
    else EXPECT_EQ(after, grey.at<uchar>(c.probe)) << c.what;
  }
}

// Whatever the shades of a panel and of its text, the panel ends white and the text dark.
TEST(PanelNormalise, TextOfEveryShadeOfPanelEndsDarkOnWhite) {
  const struct {
    const char* what;
    uchar panel, text;
  } cases[] = {
      {"light panel, dark text", 200, 0},
      {"dark grey panel, black text", 90, 0},
      {"light grey panel, white text", 170, 255},
      {"dark panel, white text", 40, 255},
  };
  for (const auto& c : cases) {
    cv::Mat grey(200, 300, CV_8U, cv::Scalar(255));
    grey(cv::Rect(40, 40, 200, 60)).setTo(c.panel);
    for (int x = 60; x < 220; x += 20) grey(cv::Rect(x, 60, 3, 20)).setTo(c.text);  // strokes of a line of text
    const cv::Mat out = platform::normalise_panels(grey);
    EXPECT_GE(out.at<uchar>(50, 50), 250) << c.what;
    EXPECT_LT(out.at<uchar>(70, 61), 60) << c.what;
  }
}

// A tall text field inside a panel is a panel of its own: its white does not count as the outer panel's text.
TEST(PanelNormalise, TextFieldInsideAPanelKeepsItsOwnForm) {
  cv::Mat grey(200, 300, CV_8U, cv::Scalar(255));
  grey(cv::Rect(20, 20, 260, 160)).setTo(160);
  grey(cv::Rect(40, 40, 200, 40)).setTo(255);
  for (int x = 60; x < 240; x += 20) {
    grey(cv::Rect(x, 50, 3, 20)).setTo(0);   // in the field
    grey(cv::Rect(x, 130, 3, 20)).setTo(0);  // on the panel
  }
  const cv::Mat out = platform::normalise_panels(grey);
  for (const cv::Point background : {cv::Point(30, 30), cv::Point(30, 170), cv::Point(50, 45)})
    EXPECT_GE(out.at<uchar>(background), 250) << background;
  for (const cv::Point text : {cv::Point(61, 60), cv::Point(61, 140)}) EXPECT_LT(out.at<uchar>(text), 60) << text;
}

// A window on a dark desktop is cut into bands between its lines like the same window alone.
TEST(PanelNormalise, WindowOnADarkDesktopIsCutIntoBands) {
  test::SceneBuilder b("window on a dark desktop", 640, 300, {0, 0, 0});
  b.fill({20, 50, 600, 190}, {255, 255, 255});
  for (int i = 0; i < 5; ++i) b.label("Press the button below to check for updates now", 34, 60 + 36 * i, 16);
  cv::Mat bgr;
  cv::cvtColor(b.build().image.mat(), bgr, cv::COLOR_RGB2BGR);
  EXPECT_EQ(platform::plan_text_bands(platform::prepare_page(bgr), 4).size(), 4u);
}

}  // namespace
}  // namespace qv
