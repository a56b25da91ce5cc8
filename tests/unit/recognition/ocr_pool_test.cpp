// The engine pool: bands of text cut only between lines, and the same lines, in the same order, as one engine.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <thread>

#include "platform/tesseract/tesseract_engine.h"
#include "platform/tesseract/tesseract_pool.h"
#include "platform/tesseract/text_bands.h"
#include "layout_fixture.h"
#include "recognition/recognizer.h"
#include "scenes.h"

namespace qv {
namespace {

using platform::TextBand;

cv::Mat page(const test::Scene& scene) { return platform::prepare_page(rgb_to_bgr(scene.image)); }

// The first and last row of a label's ink, faint grey text and anti-aliased edges included.
std::pair<int, int> ink_rows(const cv::Mat& grey, const Rect& box) {
  const cv::Rect r = cv::Rect(box.left, box.top, box.width, box.height) & cv::Rect(0, 0, grey.cols, grey.rows);
  const cv::Rect ink = cv::boundingRect(grey(r) < 215);
  return {r.y + ink.y, r.y + ink.y + ink.height - 1};
}

// One line of `px` type per text, about `gap` px of white between them.
test::Scene stacked(const std::vector<std::string>& texts, int px, int gap, const char* family = test::kLatinFont) {
  test::SceneBuilder b("stacked", 640, 300, {255, 255, 255});
  int y = 6;
  for (const std::string& t : texts) {
    b.row().label(t, 10, y, px, {0, 0, 0}, family);
    y += px * 4 / 3 + gap;
  }
  return b.build();
}

test::BenchGroup benchmark_group(const std::string& name) {
  for (test::BenchGroup& group : test::benchmark_groups())
    if (group.name == name) return group;
  throw std::runtime_error("no benchmark group " + name);
}

TEST(TextBands, CutOnlyBetweenLinesAndCoverThePage) {
  const struct {
    const char* what;
    test::Scene scene;
  } cases[] = {
      {"interface lines", stacked({"File Edit View", "Save the current document", "Export pages", "Recent files",
                                   "Press the button", "Check for updates", "Close the window", "Help"},
                                  14, 8)},
      {"lines whose only tall parts are dots", stacked({"mini iii", "min", "ruin", "minimum", "mini", "iron"}, 15, 6)},
      {"Chinese with strokes far apart", stacked({"二 三", "三 二", "十二", "二", "三三"}, 16, 8, test::kCjkFont)},
      {"dense lines", stacked({"one two three", "four five six", "seven eight nine", "ten eleven twelve",
                               "thirteen fourteen", "fifteen sixteen", "seventeen eighteen", "nineteen twenty",
                               "twenty one", "twenty two", "twenty three", "twenty four"},
                              12, 1)},
      // Secondary and disabled labels, lighter than black ink once their panel is white.
      {"grey on grey", benchmark_group("grey on grey 11 px").scenes[0]},
  };
  for (const auto& c : cases) {
    const cv::Mat grey = page(c.scene);
    const std::vector<TextBand> bands = platform::plan_text_bands(grey, 4);
    ASSERT_FALSE(bands.empty()) << c.what;
    EXPECT_GT(bands.size(), 1u) << c.what;
    EXPECT_LE(bands.size(), 4u) << c.what;
    EXPECT_EQ(bands.front().top, 0) << c.what;
    EXPECT_EQ(bands.back().bottom, grey.rows) << c.what;
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].top, bands[i - 1].bottom) << c.what;
    for (const auto& row : c.scene.rows) {
      for (const test::SceneLabel& label : row) {
        const auto [first, last] = ink_rows(grey, label.box);
        for (const TextBand& band : bands)
          EXPECT_FALSE(band.top > first && band.top <= last) << c.what << ": cut at " << band.top << " through \""
                                                             << label.text << "\" (" << first << ".." << last << ")";
      }
    }
  }
}

TEST(TextBands, BandsShareTheInkAndSmallTextIsUpscaled) {
  const test::Scene small = stacked(std::vector<std::string>(8, "Open the selected files"), 12, 10);
  const std::vector<TextBand> four = platform::plan_text_bands(page(small), 4);
  ASSERT_EQ(four.size(), 4u);
  for (const TextBand& b : four) EXPECT_EQ(b.scale, 2.0);
  // Eight equal lines: each band holds two.
  for (size_t i = 1; i < four.size(); ++i) EXPECT_NEAR(four[i].top, small.rows[2 * i][0].box.top, 8) << i;
  EXPECT_EQ(platform::plan_text_bands(page(small), 1).size(), 1u);

  const test::Scene large = stacked({"Heading", "Title"}, 44, 20);
  for (const TextBand& b : platform::plan_text_bands(page(large), 4)) EXPECT_EQ(b.scale, 1.0);
  const cv::Mat blank(100, 200, CV_8U, cv::Scalar(255));
  EXPECT_EQ(platform::plan_text_bands(blank, 4).size(), 1u);
}

// Pages of plain bars of ink, to pin where cuts may fall: which rows are blank, which runs of ink are lines and
// which are parts of the line next to them, and how the ink is shared.
struct Bar {
  int top, height;
  uchar level = 0;
  int width = 160;
};

cv::Mat bars_page(const std::vector<Bar>& bars) {
  cv::Mat grey(120, 200, CV_8U, cv::Scalar(255));
  for (const Bar& b : bars) grey(cv::Rect(20, b.top, b.width, b.height)).setTo(b.level);
  return grey;
}

TEST(TextBands, CutsFallInTheBlankRowsBetweenLines) {
  const struct {
    const char* what;
    std::vector<Bar> bars;
    int count;
    std::vector<std::pair<int, int>> gaps;  // per cut, top to bottom: the blank rows [first, one past] it lies in
  } cases[] = {
      {"two blank rows part lines", {{10, 10}, {22, 10}}, 2, {{20, 22}}},
      {"one blank row does not", {{10, 10}, {21, 10}}, 2, {}},
      {"marks lighter than text leave a row blank", {{10, 10}, {21, 1, 215}, {23, 10}}, 2, {{20, 23}}},
      {"faint marks fill a row", {{10, 10}, {21, 1, 214}, {23, 10}}, 2, {}},
      {"six rows of ink are a line", {{10, 6}, {20, 6}, {30, 6}}, 3, {{16, 20}, {26, 30}}},
      {"a shorter run joins the line just above", {{10, 20}, {34, 5}, {45, 20}}, 3, {{39, 45}}},
      {"a shorter run joins the line just below", {{10, 20}, {36, 5}, {45, 20}}, 3, {{30, 36}}},
      // Wide enough to be a band of its own if it were a line.
      {"a short run at the top", {{5, 3}, {20, 20, 0, 20}, {50, 20, 0, 20}}, 3, {{40, 50}}},
      {"a short run at the bottom", {{10, 20}, {40, 20}, {70, 3}}, 3, {{30, 40}}},
      {"short runs join each other, then a line", {{10, 20}, {40, 2}, {44, 1}, {80, 20}}, 4, {{45, 80}}},
      {"a line from the first row", {{0, 6}, {20, 6}}, 2, {{6, 20}}},
      {"four lines, four bands", {{10, 10}, {30, 10}, {50, 10}, {70, 10}}, 4, {{20, 30}, {40, 50}, {60, 70}}},
      {"a lone underline", {{50, 2}}, 4, {}},
      {"a line and its underline alone", {{10, 20}, {33, 2}}, 2, {}},
      // A line as wide as the other three together holds half the ink.
      {"ink is shared, not lines", {{10, 10, 0, 180}, {30, 10, 0, 60}, {50, 10, 0, 60}, {70, 10, 0, 60}}, 2,
       {{20, 30}}},
      {"asking for none gives one band", {{10, 10}, {30, 10}, {50, 10}}, 0, {}},
  };
  for (const auto& c : cases) {
    const cv::Mat grey = bars_page(c.bars);
    const std::vector<TextBand> bands = platform::plan_text_bands(grey, c.count);
    ASSERT_EQ(bands.size(), c.gaps.size() + 1) << c.what;
    EXPECT_EQ(bands.front().top, 0) << c.what;
    EXPECT_EQ(bands.back().bottom, grey.rows) << c.what;
    for (size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].top, bands[i - 1].bottom) << c.what;
      EXPECT_GE(bands[i].top, c.gaps[i - 1].first) << c.what << ", cut " << i;
      EXPECT_LE(bands[i].top, c.gaps[i - 1].second) << c.what << ", cut " << i;
    }
  }
}

// The upscale follows the median height of a band's glyphs, measured on their ink: fainter grey marks do not count.
TEST(TextBands, UpscaleFollowsTheMedianGlyphHeight) {
  const struct {
    const char* what;
    std::vector<std::pair<int, uchar>> glyphs;  // height, level; left to right on one line
    double scale;
  } cases[] = {
      {"glyphs of 16 px", std::vector<std::pair<int, uchar>>(8, {16, 0}), 1.0},
      {"glyphs of 15 px", std::vector<std::pair<int, uchar>>(8, {15, 0}), 2.0},
      {"mostly small glyphs, some large", {{10, 0}, {30, 0}, {30, 0}, {10, 0}, {10, 0}}, 2.0},
      {"mostly large glyphs, some small", {{30, 0}, {10, 0}, {10, 0}, {30, 0}, {30, 0}}, 1.0},
      {"large glyphs just dark enough to be ink", std::vector<std::pair<int, uchar>>(8, {30, 159}), 1.0},
      {"large glyphs too faint to be ink", std::vector<std::pair<int, uchar>>(8, {30, 160}), 2.0},
  };
  for (const auto& c : cases) {
    cv::Mat grey(60, 200, CV_8U, cv::Scalar(255));
    int x = 10;
    for (const auto& [height, level] : c.glyphs) {
      grey(cv::Rect(x, 15, 7, height)).setTo(level);
      x += 12;
    }
    const std::vector<TextBand> bands = platform::plan_text_bands(grey, 1);
    ASSERT_EQ(bands.size(), 1u) << c.what;
    EXPECT_EQ(bands[0].scale, c.scale) << c.what;
  }
}

std::shared_ptr<platform::TesseractPool> make_pool(int size, std::chrono::milliseconds idle = std::chrono::seconds(30)) {
  std::string error;
  auto pool = platform::TesseractPool::create(size, idle, error);
  EXPECT_TRUE(pool) << error;
  return pool;
}

TEST(OcrPool, HoldsAtLeastOneEngine) {
  for (const auto& [asked, size] : {std::pair{-2, 1}, {0, 1}, {1, 1}, {3, 3}}) {
    const auto pool = make_pool(asked);
    ASSERT_TRUE(pool) << asked;
    EXPECT_EQ(pool->size(), size) << asked;
  }
}

std::vector<std::string> texts(const platform::OcrOutput& out) {
  std::vector<std::string> t;
  for (const auto& item : out.items) t.push_back(item.text);
  return t;
}

// What the OCR step makes of a scene with `engine`, row by row as a reader goes.
std::string read_scene(const std::shared_ptr<platform::OcrEngine>& engine, const test::Scene& scene) {
  static Config config(test::unused_settings_file());
  const Recognizer recognizer(config, engine);
  std::vector<OcrLine> lines;
  test::printed_by([&] { lines = recognizer._ocr_with_engine(scene.image); });
  return test::recognised_text(scene, lines);
}

// Bands give the engine less context than the whole picture; they must never read worse than one engine does
// (where one engine reads a scene perfectly, the pool reads the same text).
TEST(OcrPool, ReadsAsWellAsOneEngineMergedInReadingOrder) {
  const auto one = make_pool(1), four = make_pool(4);
  ASSERT_TRUE(one && four);
  for (const test::Scene& scene : test::benchmark_scenes()) {
    const cv::Mat bgr = rgb_to_bgr(scene.image);
    const auto bands = platform::plan_text_bands(platform::prepare_page(bgr), 4);
    ASSERT_GT(bands.size(), 1u) << scene.name;
    const std::string expected = test::expected_text(scene), pooled_text = read_scene(four, scene);
    EXPECT_LE(test::edit_distance(expected, pooled_text), test::edit_distance(expected, read_scene(one, scene)))
        << scene.name << ":\n" << pooled_text;
    // The engine's lines come band after band, each band's as the engine gave them.
    const platform::OcrOutput pooled = four->recognize(bgr);
    size_t band = 0;
    for (const platform::OcrItem& item : pooled.items) {
      const double middle = (item.box[0].y + item.box[2].y) / 2;
      while (band + 1 < bands.size() && middle >= bands[band].bottom) ++band;
      EXPECT_GE(middle, bands[band].top) << scene.name << ": \"" << item.text << "\" out of order";
    }
    EXPECT_EQ(pooled.timings.size(), 3u);
  }
}

TEST(OcrPool, CallersOnSeveralThreadsEachGetTheirOwnLines) {
  const auto pool = make_pool(3);
  ASSERT_TRUE(pool);
  const auto scenes = test::benchmark_scenes();
  std::vector<std::vector<std::string>> expected;
  for (size_t i = 0; i < 3; ++i) expected.push_back(texts(pool->recognize(rgb_to_bgr(scenes[i].image))));
  std::vector<std::vector<std::string>> got(6);
  std::vector<std::thread> callers;
  for (size_t c = 0; c < got.size(); ++c)
    callers.emplace_back([&, c] { got[c] = texts(pool->recognize(rgb_to_bgr(scenes[c % 3].image))); });
  for (auto& t : callers) t.join();
  for (size_t c = 0; c < got.size(); ++c) EXPECT_EQ(got[c], expected[c % 3]) << c;
}

TEST(OcrPool, ExtraEnginesLoadForWorkAndUnloadWhenIdle) {
  // Idle long enough that a slow build (ThreadSanitizer) still finds the helpers it just used.
  const auto pool = make_pool(4, std::chrono::milliseconds(1000));
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->running(), 1);  // only the first engine's thread until work comes
  // A picture of one band is the first engine's alone; one of two bands calls one more.
  test::SceneBuilder one("one line", 400, 120, {255, 255, 255});
  one.label("Restore the previous session", 10, 20, 15);
  pool->recognize(rgb_to_bgr(one.build().image));
  EXPECT_EQ(pool->running(), 1);
  test::SceneBuilder two("two lines", 400, 120, {255, 255, 255});
  two.row().label("Restore the previous session", 10, 20, 15).row().label("Close", 10, 70, 15);
  const cv::Mat two_lines = rgb_to_bgr(two.build().image);
  ASSERT_EQ(platform::plan_text_bands(platform::prepare_page(two_lines), 4).size(), 2u);
  pool->recognize(two_lines);
  EXPECT_EQ(pool->running(), 2);
  const auto scenes = test::benchmark_scenes();
  pool->recognize(rgb_to_bgr(scenes[0].image));
  EXPECT_EQ(pool->running(), 4);
  const auto unloads = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pool->running() > 1 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pool->running() == 1;
  };
  EXPECT_TRUE(unloads());
  // And they come back for the next picture.
  const std::string one_engine = read_scene(make_pool(1), scenes[1]);  // first: loading it takes a while
  EXPECT_EQ(read_scene(pool, scenes[1]), one_engine);
  EXPECT_EQ(pool->running(), 4);
  // Asked to get ready, as many load without a picture as the last picture had bands, and go again when none
  // comes.
  EXPECT_TRUE(unloads());
  pool->warm_up();
  EXPECT_EQ(pool->running(), 4);
  pool->warm_up();
  EXPECT_EQ(pool->running(), 4) << "a second call starts no more";
  EXPECT_TRUE(unloads());
  pool->recognize(two_lines);
  EXPECT_TRUE(unloads());
  pool->warm_up();
  EXPECT_EQ(pool->running(), 2);
  EXPECT_TRUE(unloads());
}

// An engine whose first instance does not stay (the recognize action's): idle, it holds no instance at all; the
// next picture loads one and reads as before, from several threads at once.
TEST(OcrPool, AnEngineThatDoesNotStayUnloadsWhollyAndComesBack) {
  std::string error;
  const auto pool = platform::TesseractPool::create(1, std::chrono::milliseconds(300), error, false);
  ASSERT_TRUE(pool) << error;
  const auto scenes = test::benchmark_scenes();
  const auto expected = texts(pool->recognize(rgb_to_bgr(scenes[0].image)));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pool->running() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(pool->running(), 0);
  std::vector<std::vector<std::string>> got(3);
  std::vector<std::thread> callers;
  for (auto& g : got) callers.emplace_back([&] { g = texts(pool->recognize(rgb_to_bgr(scenes[0].image))); });
  for (auto& t : callers) t.join();
  for (const auto& g : got) EXPECT_EQ(g, expected);
  // Should the language data be gone when it loads again, the picture fails instead of waiting for ever.
  while (pool->running() > 0 && std::chrono::steady_clock::now() < end + std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const char* prefix = std::getenv("TESSDATA_PREFIX");
  const std::string saved = prefix ? prefix : "";
  setenv("TESSDATA_PREFIX", "/nonexistent", 1);
  EXPECT_ANY_THROW(pool->recognize(rgb_to_bgr(scenes[0].image)));
  if (prefix) setenv("TESSDATA_PREFIX", saved.c_str(), 1);
  else unsetenv("TESSDATA_PREFIX");
  EXPECT_EQ(texts(pool->recognize(rgb_to_bgr(scenes[0].image))), expected);
}

}  // namespace
}  // namespace qv
