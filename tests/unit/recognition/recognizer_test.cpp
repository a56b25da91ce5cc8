#include "recognition/recognizer.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"

namespace qv {
namespace {

using Lines = std::vector<OcrLine>;

TEST(Recognizer, WithoutAnEngineEveryRecognitionIsEmptyAndSilent) {
  Config config(test::unused_settings_file());
  const Recognizer recognizer(config, nullptr);
  const Image image(cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255)));
  // Starts with a line in it, so the empty result must come from the call.
  Lines lines{{"x", 0, 0, 1, 1}};
  const std::string out = test::printed_by([&] { lines = recognizer._ocr_with_engine(image); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(out, "");
  EXPECT_EQ(recognizer._ocr_engine(), nullptr);
}

TEST(Recognizer, ReadsTheSettingsAtEveryCall) {
  Config config(test::unused_settings_file());
  const Recognizer recognizer(config, nullptr);
  // A squeezed pair holding a function word: cut only once function words no longer mark running text.
  const Lines pair{{"Zoom In", 0, 0, 20, 20}};
  Lines before, after;
  test::printed_by([&] {
    before = recognizer._refine_word_positions(pair);
    config.set(cfg::ENABLE_FUNCTION_WORDS, false);
    after = recognizer._refine_word_positions(pair);
  });
  EXPECT_EQ(before, pair);
  EXPECT_EQ(after.size(), 2u);
}

TEST(Recognizer, ZeroSpaceRatioFromTheFile) {
  // The smallest ratio the settings allow (a negative one falls back to the built-in value).
  Config config(test::unused_settings_file());
  config.set(cfg::SPACE_RATIO_MENU, 0.0);
  const Recognizer recognizer(config, nullptr);
  Lines cut;
  // With a zero ratio the spaces take no width, so the 12 letters share all 150 px at 12.5 px
  // each. Every four-letter word is then 50 px wide and the boxes touch.
  test::printed_by([&] { cut = recognizer._refine_word_positions({{"File Edit View", 100, 0, 250, 20}}); });
  EXPECT_EQ(cut, (Lines{{"File", 100, 0, 150, 20}, {"Edit", 150, 0, 200, 20}, {"View", 200, 0, 250, 20}}));
}

TEST(Recognizer, WordTables) {
  // Exact sizes, so adding or removing a word means updating the count here.
  EXPECT_EQ(Recognizer::_FUNCTION_WORDS().size(), 73u);
  EXPECT_EQ(Recognizer::_MENU_WORDS().size(), 165u);
  EXPECT_EQ(dictionary_words().size(), 523u);
  for (const char* both : {"no", "on", "up", "off"}) {
    EXPECT_TRUE(Recognizer::_FUNCTION_WORDS().count(both) && Recognizer::_MENU_WORDS().count(both)) << both;
  }
  EXPECT_TRUE(Recognizer::_MENU_WORDS().count("potions"));
  // Lower-cases and strips the trailing colon and quotes, while a leading quote stays, as the next
  // check shows.
  EXPECT_EQ(clean_word("Options:\"'"), "options");
  EXPECT_EQ(clean_word("'Save"), "'save");
}

}  // namespace
}  // namespace qv
