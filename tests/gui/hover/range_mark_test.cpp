// Range mark in-process on Xvfb: real Tesseract on a rendered region, the loopback translation service, and the
// layer it leaves over the region.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fake_translation_server.h"
#include "screenshot/range_mark.h"
#include "tests/support/process.h"
#include "tests/unit/recognition/scenes.h"
#include "translation/clean_display.h"

namespace qv {
namespace {

class MarkHost : public ScreenshotHost {
 public:
  void on_selection_closed() override {}
  void add_range_mark_layer(std::shared_ptr<InteractLayer> layer) override { layers.push_back(std::move(layer)); }
  void clear_translate_cancel() override { ++cancel_cleared; }
  std::vector<std::shared_ptr<InteractLayer>> layers;
  int cancel_cleared = 0;
};

class RangeMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("range_mark_tests", &error);
    ASSERT_TRUE(tk_) << error;
    tk_->call({"wm", "withdraw", "."});
    dir_ = test::make_temp_dir("range_mark");
    std::filesystem::create_directories(dir_ / "services");
    server_ = std::make_unique<FakeTranslationServer>(dir_ / "services");
    server_->start();
    config_ = std::make_unique<Config>(dir_ / "settings.json");
    ws_ = platform::make_window_system();
    ::testing::internal::CaptureStdout();
    text_translator_ = std::make_shared<TextTranslator>(*config_, server_->provisioning(), dir_);
    line_front_ = std::make_unique<LineTranslator>(text_translator_, dir_);
    recognizer_ = std::make_unique<Recognizer>(*config_);
    ::testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    pump(300);  // the eager thread holds the translators by reference
    host_.layers.clear();
    recognizer_.reset();
    line_front_.reset();
    text_translator_.reset();
    server_.reset();
    tk_.reset();
    std::filesystem::remove_all(dir_);
  }
  bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end && !done()) {
      tk_->eval({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  void pump(int ms) {
    pump_until([] { return false; }, ms);
  }

  std::shared_ptr<tk::Interp> tk_;
  std::filesystem::path dir_;
  std::unique_ptr<FakeTranslationServer> server_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<platform::WindowSystem> ws_;
  std::shared_ptr<TextTranslator> text_translator_;
  std::unique_ptr<LineTranslator> line_front_;
  std::unique_ptr<Recognizer> recognizer_;
  MarkHost host_;
};

// A region dragged generously: two lines in its upper left, plenty of room right of and below them.
Image generous_region() {
  test::SceneBuilder b("generous", 600, 220, {255, 255, 255});
  b.row().label("Save the document", 12, 14, 20);
  b.row().label("The file could not be saved", 12, 60, 20);
  return b.build().image;
}

TEST_F(RangeMarkTest, LayerHoldsTheDrawnRegionAndGetsItsTranslations) {
  struct Case {
    const char* mode;
    LayerKind kind;
  };
  const Case cases[] = {{"highlight", LayerKind::highlight}, {"dot", LayerKind::dot}, {"auto", LayerKind::highlight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    config_->set(cfg::RANGE_INTERACT_MODE, c.mode);
    host_.layers.clear();
    host_.cancel_cleared = 0;
    RangeMark mark(ScreenshotParts{tk_, *config_, *ws_, *recognizer_, *line_front_, _clean_display, host_});
    ::testing::internal::CaptureStdout();
    mark._do_range_mark(generous_region(), 300, 250);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[范围标记] 区域: (600, 220), 偏移: (300, 250)"), std::string::npos) << out;
    EXPECT_NE(out.find("[范围标记] OCR有效2行"), std::string::npos) << out;
    ASSERT_EQ(host_.layers.size(), 1u);
    InteractLayer& layer = *host_.layers.front();
    ASSERT_TRUE(pump_until([&] { return layer.visible(); }, 2000));
    EXPECT_EQ(layer.model().kind(), c.kind);

    // The region's far corner lies well away from the lines, yet belongs to the layer; one pixel out does not.
    EXPECT_TRUE(layer.is_in_area(899, 469));
    EXPECT_TRUE(layer.is_in_area(300, 250));
    EXPECT_FALSE(layer.is_in_area(901, 400));
    EXPECT_FALSE(layer.is_in_area(600, 471));

    ASSERT_TRUE(pump_until([&] { return layer.model().has_translation(0) && layer.model().has_translation(1); },
                           20000));
    EXPECT_EQ(layer.model().hover_text(1),
              _clean_display(server_->translate(layer.model().lines()[1].text, "zh-CHS")));
    EXPECT_EQ(host_.cancel_cleared, 1) << "the batch clears the hover cancel event as it starts";
    layer.hide();
  }
}

TEST_F(RangeMarkTest, RegionWithoutEnglishLeavesNoLayer) {
  RangeMark mark(ScreenshotParts{tk_, *config_, *ws_, *recognizer_, *line_front_, _clean_display, host_});
  test::SceneBuilder b("blank", 300, 80, {255, 255, 255});
  ::testing::internal::CaptureStdout();
  mark._do_range_mark(b.build().image, 10, 10);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[范围标记] OCR未识别到文字"), std::string::npos) << out;
  EXPECT_TRUE(host_.layers.empty());
}

}  // namespace
}  // namespace qv
