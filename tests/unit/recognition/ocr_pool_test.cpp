// The engine pool: bands of text cut only between lines, and the same lines, in the same order, as one engine.
#include <gtest/gtest.h>

#include <fstream>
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

std::shared_ptr<platform::TesseractPool> make_pool(int size, std::chrono::milliseconds idle = std::chrono::seconds(30)) {
  std::string error;
  auto pool = platform::TesseractPool::create(size, idle, error);
  EXPECT_TRUE(pool) << error;
  return pool;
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

int thread_count() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

TEST(OcrPool, ExtraEnginesLoadForWorkAndUnloadWhenIdle) {
  const int before = thread_count();
  const auto pool = make_pool(4, std::chrono::milliseconds(300));
  ASSERT_TRUE(pool);
  EXPECT_EQ(thread_count(), before + 1);  // only the first engine's thread until work comes
  const auto scenes = test::benchmark_scenes();
  pool->recognize(rgb_to_bgr(scenes[0].image));
  EXPECT_EQ(thread_count(), before + 4);
  const auto unloads = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread_count() > before + 1 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return thread_count() == before + 1;
  };
  EXPECT_TRUE(unloads());
  // And they come back for the next picture.
  EXPECT_EQ(read_scene(pool, scenes[1]), read_scene(make_pool(1), scenes[1]));
  EXPECT_EQ(thread_count(), before + 4);
  // Asked to get ready, they load without a picture, and go again when none comes.
  EXPECT_TRUE(unloads());
  pool->warm_up();
  EXPECT_EQ(thread_count(), before + 4);
  pool->warm_up();
  EXPECT_EQ(thread_count(), before + 4) << "a second call starts no more";
  EXPECT_TRUE(unloads());
}

}  // namespace
}  // namespace qv
