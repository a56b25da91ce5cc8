// The translate and recognize actions and range mark against real Tesseract and the loopback translation service.
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "platform/text_render.h"
#include "screenshot/photo_image.h"
#include "screenshot_fixture.h"
#include "tests/unit/recognition/scenes.h"

namespace qv {
namespace {

using test::XProbe;

// English interface lines, large enough for the OCR step to read them whole.
Image english_scene() {
  test::SceneBuilder b("actions", 420, 130, {255, 255, 255});
  b.row().label("Save the document", 12, 14, 20);
  b.row().label("The file could not be saved", 12, 70, 20);
  return b.build().image;
}

// Each test starts with a translator built and no float open. The tests call the actions directly
// or send keys, then turn the event loop until the worker's results have been posted.
class ActionsTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    make_translator();
  }
  // Returns the newest context by reference. The list holds pointers, so the reference survives
  // the opening of further floats, but not the closing of its own.
  FloatContext& open_float(const Image& img, int x, int y) {
    shot_->_show_and_translate(img, x, y);
    pump(80);
    return *shot_->float_contexts().back();
  }
  // A failed ASSERT leaves only this helper, not the calling test, so after a time-out the
  // caller's own checks still run and fail too.
  void wait_translated() {
    ASSERT_TRUE(pump_until([&] { return !shot_->translating(); }, 30000));
    pump(100);  // the posted results and the final redraw
  }
};

TEST_F(ActionsTest, TranslateDrawsEachLineInItsBoxFromOneBatch) {
  FloatContext& f = open_float(english_scene(), 200, 200);
  ::testing::internal::CaptureStdout();
  shot_->_do_translate_action();
  // No events are pumped between the two calls, so the first action's results cannot have been
  // handled yet and the action still counts as running.
  shot_->_do_translate_action();  // a second press while one runs is ignored
  wait_translated();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The single request proves two things: both lines travelled in one batch, and the second press
  // sent nothing.
  EXPECT_EQ(server_->count("youdao"), 1u) << out;
  EXPECT_NE(out.find("[截图翻译-普通] 后处理+过滤后2行"), std::string::npos) << out;
  EXPECT_NE(out.find("[截图翻译-普通] 翻译完成2/2行"), std::string::npos) << out;

  ASSERT_EQ(f.display.translate_results.size(), 2u);
  const OverlayText& first = f.display.translate_results[0];
  EXPECT_EQ(first.text, _clean_display(server_->translate("Save the document", "zh-CHS")));
  // The box tops are in image coordinates: the labels were placed at y 14 and y 70, and 6 pixels
  // are allowed for how tightly the recognition frames the glyphs.
  EXPECT_NEAR(first.top, 14, 6);
  EXPECT_NEAR(f.display.translate_results[1].top, 70, 6);
  EXPECT_LE(first.font_size, config_->get(cfg::TOOLTIP_FONT_SIZE));
  // Tk answers with an empty string when no canvas item carries the tag, so a non-empty answer
  // means text items exist.
  EXPECT_EQ(tk({f.canvas, "find", "withtag", "trans_text"}).empty(), false);
  // Reads the real screen rather than the canvas. The float sits at (200, 200), so a box at image
  // position (12, 14) is grabbed from (212, 214).
  EXPECT_GT(XProbe::count_near(probe_.grab(200 + first.left, 200 + first.top, first.width, first.height), 0xE53935, 60),
            10);

  // Translating again replaces the results instead of listing each line twice.
  shot_->_do_translate_action();
  wait_translated();
  EXPECT_EQ(server_->count("youdao"), 2u);
  EXPECT_EQ(f.display.translate_results.size(), 2u);
}

TEST_F(ActionsTest, ResultsGoToTheFloatTheActionStartedOnAndAClosedFloatDropsThem) {
  // The first action's answer comes late, so that the second float opens while the action runs.
  const std::string both = server_->translate("Save the document\nThe file could not be saved", "zh-CHS");
  // The scripted answer has the usual content, both lines in one string split by a newline, and
  // differs only by its 800 ms delay. That leaves time to open the second float before the results
  // come.
  server_->script("youdao", {.body = nlohmann::ordered_json{{"errorCode", "0"}, {"translation", {both}}},
                             .delay_ms = 800});
  FloatContext& first = open_float(english_scene(), 100, 100);
  shot_->_do_translate_action();
  FloatContext& second = open_float(english_scene(), 100, 400);
  // Opening a float makes it current, so from here on the running action belongs to a float that
  // is no longer the current one.
  EXPECT_EQ(shot_->current(), &second);
  wait_translated();
  EXPECT_EQ(shot_->current(), &first) << "the action's float became current again";
  EXPECT_EQ(first.display.translate_results.size(), 2u);
  EXPECT_TRUE(second.display.translate_results.empty());

  // The float closes while its action runs: the action completes, its results go nowhere.
  shot_->_switch_to_float_context(second.win);
  shot_->_do_translate_action();
  // From here only `first` is read, because the context behind `second` has left the list.
  shot_->_close_specific_float(second.win, second.canvas);
  wait_translated();
  EXPECT_EQ(shot_->float_contexts().size(), 1u);
  EXPECT_EQ(first.display.translate_results.size(), 2u);
  // One request came from each action: closing the float did not keep its request from being sent,
  // only its results from being shown.
  EXPECT_EQ(server_->count("youdao"), 2u);
}

TEST_F(ActionsTest, ChineseOnlyRegionsAreNotTranslated) {
  test::SceneBuilder b("chinese", 300, 80, {255, 255, 255});
  b.row().label("保存当前文档", 10, 20, 22, {0, 0, 0}, test::kCjkFont);
  FloatContext& f = open_float(b.build().image, 300, 300);
  ::testing::internal::CaptureStdout();
  shot_->_do_translate_action();
  wait_translated();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Either ending is accepted, since the recognition may read lines that the filter then drops or
  // may find none at all. Both must end without a request.
  EXPECT_TRUE(out.find("[截图翻译-普通] 过滤后无有效行") != std::string::npos ||
              out.find("[截图翻译-普通] OCR识别失败，无法翻译") != std::string::npos)
      << out;
  EXPECT_TRUE(f.display.translate_results.empty());
  EXPECT_EQ(server_->count("youdao"), 0u);
}

TEST_F(ActionsTest, RecognizeOpensAnEditablePopupAndLaysTheTextsOverTheFloat) {
  FloatContext& f = open_float(english_scene(), 200, 200);
  shot_->_do_recognize_action();
  // Waits for the overlay rather than the popup, because the checks below need both and the
  // overlay is filled only once recognition has finished.
  ASSERT_TRUE(pump_until([&] { return !f.display.ocr_overlay_results.empty(); }, 30000));
  ASSERT_EQ(shot_->popups().size(), 1u);
  const OcrPopup& popup = *shot_->popups().front();
  EXPECT_EQ(tk({"wm", "title", popup.window()}), "识别结果");
  // A Tk text widget keeps a newline of its own at the end; "end-1c" leaves it out of the
  // comparison.
  EXPECT_EQ(tk({popup.source_box(), "get", "1.0", "end-1c"}), "Save the document\nThe file could not be saved");
  EXPECT_EQ(tk({popup.zh2en_button(), "cget", "-background"}), "#6A1B9A") << "not Chinese";

  EXPECT_TRUE(f.display.show_ocr_overlay);
  ASSERT_EQ(f.display.ocr_overlay_results.size(), 2u);
  EXPECT_EQ(f.display.ocr_overlay_results[0].font_size, f.display.ocr_overlay_results[1].font_size);
  EXPECT_EQ(tk({f.canvas, "find", "withtag", "ocr_text"}).empty(), false);

  // The user corrects the text; the translation follows the corrected lines, blank lines keep their places.
  const std::string save = server_->translate("Save the document", "zh-CHS");
  const std::string print = server_->translate("Print", "zh-CHS");
  struct Case {
    // The third case shows that a line of two spaces comes back as an empty line and that the
    // closing newline is kept: four lines go in, counting the empty last one, and four come out.
    std::string source, target;
  } cases[] = {{"Save the document\n\nPrint", save + "\n\n" + print},
               {"\nSave the document\nPrint", "\n" + save + "\n" + print},
               {"Save the document\n  \nPrint\n", save + "\n\n" + print + "\n"}};
  for (const Case& c : cases) {
    tk({popup.source_box(), "delete", "1.0", "end"});
    tk({popup.source_box(), "insert", "1.0", c.source});
    // "invoke" runs the button's command before it returns, so the busy caption and the disabled
    // partner can be checked at once, before any event is handled.
    tk({popup.en2zh_button(), "invoke"});
    EXPECT_EQ(tk({popup.en2zh_button(), "cget", "-text"}), "翻译中...");
    EXPECT_EQ(tk({popup.zh2en_button(), "cget", "-state"}), "disabled");
    tk({popup.en2zh_button(), "invoke"});  // ignored while it runs
    ASSERT_TRUE(pump_until([&] { return !popup.translating(); }, 20000));
    EXPECT_EQ(tk({popup.target_box(), "get", "1.0", "end-1c"}), c.target) << c.source;
  }
  EXPECT_EQ(tk({popup.target_caption(), "cget", "-text"}), "译文 (英→中)");
  EXPECT_EQ(tk({popup.en2zh_button(), "cget", "-text"}), "英译中 ✓");
  EXPECT_EQ(tk({popup.zh2en_button(), "cget", "-state"}), "normal");
  pump(100);
  // "winfo width" reports the size the window really has, so the events of a resize must be pumped
  // first. The answer is a string, hence the quoted number.
  EXPECT_EQ(tk({"winfo", "width", popup.window()}), "1200");

  // Closing the popup forgets it; the float keeps its overlay.
  tk({"destroy", popup.window()});
  ASSERT_TRUE(pump_until([&] { return shot_->popups().empty(); }));
  EXPECT_FALSE(f.display.ocr_overlay_results.empty());
}

TEST_F(ActionsTest, RecognizingAnEmptyRegionSaysSoAndLeavesTheFloat) {
  FloatContext& f = open_float(solid(200, 100, {250, 250, 250}), 200, 200);
  shot_->_do_recognize_action();
  ASSERT_TRUE(pump_until([&] { return !shot_->popups().empty(); }, 30000));
  // Gives a late overlay time to appear; without the pause the check that there is none could pass
  // too early.
  pump(200);
  EXPECT_EQ(tk({shot_->popups().front()->source_box(), "get", "1.0", "end-1c"}), "（未识别到文字）");
  EXPECT_FALSE(f.display.show_ocr_overlay);
}

TEST_F(ActionsTest, RangeMarkMarksTheEnglishLinesOfADraggedRegionAndTranslatesThem) {
  const std::string text = backdrop("text", "Text", {300, 250, 420, 130}, "#FFFFFF");
  put_rgb_photo(*tk_, "qv_test_scene", english_scene());
  // The backdrop has the scene's size, 420 by 130, and the label has no border, so the picture
  // fills it from corner to corner.
  tk_->call({"label", text + ".img", "-image", "qv_test_scene", "-borderwidth", 0});
  tk_->call({"pack", text + ".img"});
  pump(100);
  shot_->start(true);
  // Selects 413 by 123 pixels just inside the picture, which keeps both text lines whole and
  // leaves out the backdrop's edges.
  drag({302, 252}, {715, 375});
  ASSERT_EQ(host_.layers.size(), 1u);
  EXPECT_TRUE(shot_->float_contexts().empty());
  InteractLayer& layer = *host_.layers.front();
  ASSERT_TRUE(pump_until([&] { return layer.visible(); }));
  EXPECT_EQ(layer.model().kind(), LayerKind::highlight);
  ASSERT_EQ(layer.model().lines().size(), 2u);
  // The layer becomes visible with its marks first, and the translations are waited for
  // separately.
  ASSERT_TRUE(pump_until([&] { return layer.model().has_translation(0) && layer.model().has_translation(1); }, 20000));
  EXPECT_EQ(host_.cancel_cleared, 1);
  // The expected text is built from the line as it was recognized, so a small misreading does not
  // fail a test that is about the translation reaching the layer.
  EXPECT_EQ(layer.model().hover_text(0), _clean_display(server_->translate(layer.model().lines()[0].text, "zh-CHS")));

  // The next selection is an ordinary screenshot again.
  shot_->start();
  EXPECT_FALSE(shot_->selection().range_mark_mode());
  shot_->_cancel();
}

TEST_F(ActionsTest, RangeMarkOfChineseTextShowsNothing) {
  config_->set(cfg::RANGE_INTERACT_MODE, "dot");
  test::SceneBuilder b("chinese", 300, 80, {255, 255, 255});
  b.row().label("保存当前文档", 10, 20, 22, {0, 0, 0}, test::kCjkFont);
  ::testing::internal::CaptureStdout();
  // Called directly, without a drag. The outcome is read straight after the call with no event
  // pumped, so the recognition must finish inside it.
  shot_->_do_range_mark(b.build().image, 100, 100);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[范围标记] 区域: (300, 80), 偏移: (100, 100)"), std::string::npos) << out;
  EXPECT_NE(out.find("[范围标记] OCR未识别到文字"), std::string::npos) << out;
  EXPECT_TRUE(host_.layers.empty());
}

TEST_F(ActionsTest, TranslatingAfterTheCycleHidItsOverlaysShowsTheNewResults) {
  FloatContext& f = open_float(english_scene(), 700, 450);  // clear of the popup
  // The keys are meant for this float, so the pointer goes inside it first: (800, 500) is image
  // position (100, 50).
  move(800, 500);
  xdo({"key", "alt+d"});
  ASSERT_TRUE(pump_until([&] { return f.display.recognition_shown(); }, 30000));
  xdo({"key", "space"});  // recognition off; no translation yet: the plain image
  ASSERT_FALSE(f.display.overlay_shown());
  ::testing::internal::CaptureStdout();
  xdo({"key", "alt+f"});
  wait_translated();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Asserted before the results are indexed, so a translation that did not complete stops the test
  // here with its log.
  ASSERT_NE(out.find("[截图翻译-普通] 翻译完成2/2行"), std::string::npos) << out;
  EXPECT_FALSE(tk({f.canvas, "find", "withtag", "trans_text"}).empty());
  const OverlayText& first = f.display.translate_results.at(0);
  EXPECT_GT(XProbe::count_near(probe_.grab(700 + first.left, 450 + first.top, first.width, first.height), 0xE53935, 60),
            10)
      << "drawn at once, without two more Spaces";
}

// The translation is drawn with the face its size was fitted with, so it stays in its box.
TEST_F(ActionsTest, TranslationsStayInsideTheBoxesTheyWereFittedTo) {
  test::SceneBuilder b("long", 520, 60, {255, 255, 255});
  b.row().label("Save the current document before closing", 8, 18, 18);
  FloatContext& f = open_float(b.build().image, 200, 200);
  // A translation that keeps abbreviations and numbers (Latin glyphs differ most between faces), longer than its
  // line: it has to shrink to fit.
  server_->load_script({{"table", {{"Save the current document before closing",
                                    "关闭 PDF 前保存 HTML、XML、JSON 和 CSV 文件 2024/12/26 #1234 WXYZ MMMM"}}}});
  shot_->_do_translate_action();
  wait_translated();
  ASSERT_EQ(f.display.translate_results.size(), 1u);
  const OverlayText& t = f.display.translate_results[0];
  // The configured size is the upper limit; a smaller one proves that the fitting step had to
  // shrink this text.
  EXPECT_LT(t.font_size, config_->get(cfg::TOOLTIP_FONT_SIZE)) << t.text << " in " << t.width << "x" << t.height;
  const std::string text_item = tk({f.canvas, "find", "withtag", "trans_text"});
  const auto text_box = canvas_bbox(*tk_, f.canvas, text_item);
  const auto box = canvas_bbox(*tk_, f.canvas, tk({f.canvas, "find", "withtag", "trans_bg"}));
  ASSERT_TRUE(text_box && box);
  // A Tk bounding box is left, top, right, bottom, so index 2 is the right edge. Two pixels of
  // slack are allowed.
  EXPECT_LE((*text_box)[2], (*box)[2] + 2) << "the text ends inside its box";
  // "font actual" names the family Tk really draws with, which can differ from the one requested
  // when that is not installed.
  const std::string family = tk({"font", "actual", tk({f.canvas, "itemcget", text_item, "-font"}), "-family"});
  EXPECT_EQ(family, platform::find_font("Microsoft YaHei:lang=zh-cn")->family) << "drawn with the measured face";
}

// A worker thread that cannot start must not leave the action marked as running for ever.
TEST_F(ActionsTest, AnActionWhoseWorkerCannotStartCanBeStartedAgain) {
  std::ifstream status("/proc/self/status");
  long size_kb = 0;
  // The line reads like "VmSize:   200000 kB"; the label is 7 characters long, so parsing starts
  // right behind it and gives 200000.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) size_kb = std::atol(line.c_str() + 7);
  ASSERT_GT(size_kb, 0);
  FloatContext& f = open_float(english_scene(), 200, 200);
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  rlimit tight = saved;
  // With a VmSize of 200000 kB the limit is 203072 kB, or 207945728 bytes. Only the soft limit is
  // lowered; the hard one stays, so the process may raise it again.
  tight.rlim_cur = (size_kb + 3 * 1024) * 1024;  // no room for a thread's stack
  ::testing::internal::CaptureStdout();
  setrlimit(RLIMIT_AS, &tight);
  shot_->_do_translate_action();
  // Restored before the output is read and checked, since those steps and the rest of the process
  // need memory too.
  setrlimit(RLIMIT_AS, &saved);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[截图翻译] 翻译错误: "), std::string::npos) << out;
  EXPECT_FALSE(shot_->translating());
  // The second start has its memory back and must run to the end, which shows that the failed one
  // left no running mark behind.
  shot_->_do_translate_action();
  wait_translated();
  EXPECT_EQ(f.display.translate_results.size(), 2u);
}

}  // namespace
}  // namespace qv
