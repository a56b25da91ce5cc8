#include <gtest/gtest.h>

#include <regex>

#include "hover/line_filter.h"
#include "layout_fixture.h"
#include "recognition/recognizer.h"
#include "scenes.h"
#include "screen_kinds.h"

namespace qv {
namespace {

using Lines = std::vector<OcrLine>;

// One engine for the suite: loading the models takes a while.
class OcrStep : public ::testing::Test {
 protected:
  // The config must exist first, since the recognizer is built from it. What construction prints
  // is kept in startup_, because it happens once, before any test body could capture it.
  static void SetUpTestSuite() {
    config_ = new Config(test::unused_settings_file());
    startup_ = test::printed_by([] { recognizer_ = new Recognizer(*config_); });
  }
  static void TearDownTestSuite() {
    // Reverse order of creation: the recognizer was built on the config, so it goes first.
    delete recognizer_;
    delete config_;
  }

  static Lines ocr(const test::Scene& scene) {
    Lines lines;
    // The step reports on the console; printed_by captures that output while the lines leave
    // through the reference.
    test::printed_by([&] { lines = recognizer_->_ocr_with_engine(scene.image); });
    return lines;
  }
  static std::vector<std::string> texts(const Lines& lines) {
    std::vector<std::string> out;
    for (const OcrLine& l : lines) out.push_back(l.text);
    return out;
  }

  static Config* config_;
  static Recognizer* recognizer_;
  static std::string startup_;
};

Config* OcrStep::config_ = nullptr;
Recognizer* OcrStep::recognizer_ = nullptr;
std::string OcrStep::startup_;

const cv::Vec3b kWhite{255, 255, 255};

TEST_F(OcrStep, ReportsTheEngineReady) {
  ASSERT_TRUE(recognizer_->_ocr_engine());
  EXPECT_NE(startup_.find("[截图翻译] OCR引擎已就绪: Tesseract"), std::string::npos) << startup_;
}

TEST_F(OcrStep, DialogLabelsAndButtonsComeBackApart) {
  test::SceneBuilder b("dialog", 640, 300, {240, 240, 240});
  b.row().label("File name:", 20, 40, 15).label("report_final.txt", 150, 40, 15);
  b.row();
  int x = 300;
  for (const char* text : {"Save", "Cancel", "Help"}) {
    // Each button is 90 px wide and they start 110 px apart, leaving 20 px between neighbours: 300
    // to 390, 410 to 500, 520 to 610, all inside the 640 px scene.
    b.fill({x, 200, 90, 28}, {218, 218, 218}).label(text, x + 20, 205, 15);
    x += 110;
  }
  const Lines lines = ocr(b.build());
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"File name:", "report_final.txt", "Save", "Cancel", "Help"}));
}

TEST_F(OcrStep, SentenceIsOneLine) {
  test::SceneBuilder b("sentence", 640, 300, kWhite);
  b.label("The file could not be saved because the disk is full.", 20, 120, 15);
  const test::Scene scene = b.build();
  const Lines lines = ocr(scene);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "The file could not be saved because the disk is full.");
  const Rect drawn = scene.rows[0][0].box;
  // Three pixels of slack on each side, as the engine's box need not match the drawn one exactly.
  EXPECT_NEAR(lines[0].left, drawn.left, 3);
  EXPECT_NEAR(lines[0].right, drawn.right(), 3);
}

TEST_F(OcrStep, MenuRowEndsAsOneItemPerWord) {
  // As hover translation, range mark and the translate action use it: the step, the refinement, the line filter
  // (which leaves out a stray "_" the engine may read in a wide gap).
  const std::vector<std::string> menu{"File", "Edit", "View", "Project", "Build", "Debug", "Tools", "Help"};
  test::SceneBuilder b("menu", 640, 300, {240, 240, 240});
  b.labels(menu, 10, 6, 20, 15);
  const test::Scene scene = b.build();
  Lines words;
  test::printed_by([&] {
    // The order matters: refinement cuts the engine's lines into words first, so the filter judges
    // single words.
    words = filter_lines(recognizer_->_refine_word_positions(recognizer_->_ocr_with_engine(scene.image)));
  });
  // Must stop the test on a mismatch, because the loop below indexes words by menu position.
  ASSERT_EQ(texts(words), menu);
  for (size_t i = 0; i < menu.size(); ++i) {
    const Rect drawn = scene.rows[0][i].box;
    // Only the centre is checked, not the edges: a word cut out of a longer line has an estimated
    // box, but its middle must still fall on the drawn label.
    const int centre = (words[i].left + words[i].right) / 2;
    EXPECT_TRUE(centre > drawn.left && centre < drawn.right()) << menu[i] << " centred at " << centre;
  }
}

TEST_F(OcrStep, LightTextOnDarkAndOnColouredButtons) {
  test::SceneBuilder dark("dark", 640, 300, {40, 42, 46});
  dark.row().label("Open Recent Project", 20, 30, 15, {225, 228, 232});
  dark.row().label("Terminal", 20, 90, 15, {225, 228, 232}).label("Debug Console", 300, 90, 15, {225, 228, 232});
  EXPECT_EQ(texts(ocr(dark.build())), (std::vector<std::string>{"Open Recent Project", "Terminal", "Debug Console"}));

  test::SceneBuilder buttons("buttons", 640, 300, {250, 250, 250});
  buttons.label("Choose how you want to continue", 20, 20, 15);
  buttons.fill({20, 80, 180, 36}, {0, 120, 212}).label("Sign in", 80, 88, 15, kWhite);
  buttons.fill({230, 80, 180, 36}, {16, 124, 16}).label("Create account", 260, 88, 15, kWhite);
  EXPECT_EQ(texts(ocr(buttons.build())),
            (std::vector<std::string>{"Choose how you want to continue", "Sign in", "Create account"}));
}

TEST_F(OcrStep, MixedLinesPassWhileMostlyChineseOnesAreDropped) {
  test::SceneBuilder b("mixed", 640, 300, kWhite);
  // Four ideographs in 17 characters, about 0.24, and four in 21 on the next row, about 0.19. Both
  // stay under the 3 in 10 that the filter is known to accept, while the third row's 5 in 8 is far
  // over.
  b.row().label("打开 Preferences 窗口", 20, 30, 15, {0, 0, 0}, test::kCjkFont);
  b.row().label("选择 Export Settings 选项", 20, 90, 15, {0, 0, 0}, test::kCjkFont);
  b.row().label("打开文件夹 OK", 20, 150, 15, {0, 0, 0}, test::kCjkFont);  // 5 ideographs in 8 characters
  EXPECT_EQ(texts(ocr(b.build())), (std::vector<std::string>{"打开 Preferences 窗口", "选择 Export Settings 选项"}));
}

// What hover translation sends for the kinds of text real applications show: real words and code tokens whole,
// a menu entry whole and menu-bar labels apart, a justified man page line whole, numbers with their line, check
// boxes, radio buttons and the cursor left out, and the spaces of every line.
TEST_F(OcrStep, RealScreenTextComesBackAsItIsShown) {
  const auto sent = [](const test::Scene& scene) {
    Lines lines;
    test::printed_by(
        [&] { lines = filter_lines(recognizer_->_refine_word_positions(recognizer_->_ocr_with_engine(scene.image))); });
    return texts(lines);
  };
  test::SceneBuilder words("words", 640, 300, kWhite);
  words.row().label("Database", 16, 10, 20).label("Together", 340, 10, 20);
  words.row().label("Another", 16, 60, 20).label("Filename", 340, 60, 20);
  words.row().label("Open JavaScript console in GitHub", 16, 120, 15);
  words.row().label("Run python3 and sha256sum", 16, 170, 15);
  EXPECT_EQ(sent(words.build()), (std::vector<std::string>{"Database", "Together", "Another", "Filename",
                                                           "Open JavaScript console in GitHub",
                                                           "Run python3 and sha256sum"}));

  test::SceneBuilder menu("menu", 400, 300, kWhite);
  menu.row().label("New Window", 30, 20, 14).row().label("Open Recent", 30, 54, 14);
  menu.row().labels({"File", "Edit", "View", "Help"}, 20, 200, 20, 14);
  EXPECT_EQ(sent(menu.build()), (std::vector<std::string>{"New Window", "Open Recent", "File", "Edit", "View", "Help"}));

  test::SceneBuilder man("man", 640, 300, kWhite);
  man.label("List  information  about  the FILEs (the current directory).", 8, 20, 13, {0, 0, 0}, "DejaVu Sans Mono");
  EXPECT_EQ(sent(man.build()), (std::vector<std::string>{"List information about the FILEs (the current directory)."}));

  // At 10 px this face draws "rn" like "m": the engine reads "Leam" with high confidence.
  test::SceneBuilder small("small", 400, 100, kWhite);
  small.row().label("Learn", 16, 20, 10, {0, 0, 0}, "Nimbus Sans").row().label("Learn more", 16, 60, 10, {0, 0, 0},
                                                                               "Nimbus Sans");
  EXPECT_EQ(sent(small.build()), (std::vector<std::string>{"Learn", "Learn more"}));

  // At 10 px the cubic upscale runs the strokes of "替" into a block and the engine reads "#4%" with low
  // confidence; the line read again gets the ideographs and stays one line. Ideographs the engine reads as words of
  // their own ("页", "面") keep no space between them.
  test::SceneBuilder mixed("mixed", 400, 100, {240, 240, 240});
  mixed.row().label("搜索 Search  替换 Replace", 14, 20, 10, {20, 20, 20}, test::kCjkFont);
  mixed.row().label("文件 File  编辑 Edit", 14, 50, 10, {20, 20, 20}, test::kCjkFont);
  mixed.row().label("打开 Settings 页面", 14, 80, 11, {20, 20, 20}, test::kCjkFont);
  EXPECT_EQ(sent(mixed.build(true)), (std::vector<std::string>{"搜索 Search 替换 Replace", "文件 File 编辑 Edit",
                                                               "打开 Settings 页面"}));

  EXPECT_EQ(sent(test::check_boxes()), (std::vector<std::string>{"Show hidden files", "Remember last folder",
                                                                 "Use dark theme", "Open in new window",
                                                                 "Search settings"}));
  // A band of two of these lines is read by the Chinese model first, which joins words a narrow space apart
  // ("Waitforthe answer orthe"); so does a single line ("rememberthem").
  const test::Scene numbered = test::numbered_lines();
  std::vector<std::string> shown;
  for (const auto& row : numbered.rows) shown.push_back(row.front().text);
  EXPECT_EQ(sent(numbered), shown);
  test::SceneBuilder sentence("sentence", 1000, 100, kWhite);
  sentence.label("Choose where the downloaded files are kept and how long the browser should remember them", 40, 44,
                 13);
  EXPECT_EQ(sent(sentence.build()), (std::vector<std::string>{"Choose where the downloaded files are kept and how "
                                                              "long the browser should remember them"}));
}

TEST_F(OcrStep, PrintsWhatItKeptAndSplit) {
  test::SceneBuilder b("labels", 400, 300, kWhite);
  b.labels({"Undo", "Redo"}, 20, 20, 200, 15);
  std::string out;
  test::Scene scene = b.build();
  // The returned lines are ignored here; only the printed summary is under test. Two labels 200 px
  // apart should count as two items both before and after splitting.
  out = test::printed_by([&] { recognizer_->_ocr_with_engine(scene.image); });
  // The time is whatever the machine took: only its form is checked.
  EXPECT_TRUE(std::regex_search(out, std::regex("\\[OCR\\] 识别2项 → 拆分后2项, 耗时[0-9]+\\.[0-9]{2}s\n"))) << out;
}

}  // namespace
}  // namespace qv
