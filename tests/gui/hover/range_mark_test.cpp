// Range mark in-process on Xvfb: real Tesseract on a rendered region, the loopback translation service, and the
// layer it leaves over the region.
#include "screenshot/range_mark.h"
#include "screenshot_fixture.h"
#include "tests/unit/recognition/scenes.h"

namespace qv {
namespace {

// The in-process stack of the screenshot tests: Tk, real Tesseract, the loopback service and a recording host.
class RangeMarkTest : public ScreenshotTest {
 protected:
  void TearDown() override {
    pump(300);  // the eager thread holds the translators by reference
    host_.layers.clear();
    ScreenshotTest::TearDown();
  }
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
