#include "panel/mini_bar_render.h"

#include <gtest/gtest.h>

#include "platform/icon_file.h"

namespace qv {
namespace {

using M = MiniBarModel;

cv::Vec4b rgba(int r, int g, int b, int a = 255) {
  return cv::Vec4b(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b), static_cast<uchar>(a));
}
cv::Vec4b at(const cv::Mat& img, int x, int y) { return img.at<cv::Vec4b>(y, x); }

TEST(MiniBarRender, OpenBarCirclesIconsAndTheLensHole) {
  const cv::Mat off = render_mini_bar_frame(M::frame(1.0, false, std::nullopt), nullptr);
  ASSERT_EQ(off.cols, 88);
  ASSERT_EQ(off.rows, 42);
  ASSERT_EQ(off.type(), CV_8UC4);
  EXPECT_EQ(at(off, 21, 6), rgba(0x63, 0x66, 0xf1)) << "left circle, off";
  EXPECT_EQ(at(off, 67, 6), rgba(0x8b, 0x5c, 0xf6)) << "right circle";
  EXPECT_EQ(at(off, 44, 21)[3], 0) << "the gap is see-through";
  EXPECT_EQ(at(off, 1, 1)[3], 0) << "corner";
  EXPECT_EQ(at(off, 21, 21), rgba(0xf8, 0xfa, 0xfc)) << "play sign";
  EXPECT_EQ(at(off, 15, 15), rgba(0x63, 0x66, 0xf1)) << "outside the triangle";
  EXPECT_EQ(at(off, 60, 20), rgba(0xf8, 0xfa, 0xfc)) << "camera body";
  EXPECT_EQ(at(off, 67, 22)[3], 0) << "the lens is a hole through icon and circle";

  const cv::Mat on = render_mini_bar_frame(M::frame(1.0, true, std::nullopt), nullptr);
  EXPECT_EQ(at(on, 21, 6), rgba(0x22, 0xc5, 0x5e)) << "left circle, on";
  EXPECT_EQ(at(on, 15, 15), rgba(0xf8, 0xfa, 0xfc)) << "the stop square reaches where the triangle does not";
  EXPECT_EQ(at(on, 29, 21), rgba(0x22, 0xc5, 0x5e)) << "beyond the square";
}

TEST(MiniBarRender, CollapsedBarIgnoresTheSwitchAndShowsTheLogoWhenThereIsOne) {
  const cv::Mat off = render_mini_bar_frame(M::frame(0, false, std::nullopt), nullptr);
  const cv::Mat on = render_mini_bar_frame(M::frame(0, true, std::nullopt), nullptr);
  ASSERT_EQ(off.size(), cv::Size(42, 42));
  EXPECT_EQ(cv::norm(off, on, cv::NORM_INF), 0) << "the collapsed bar never shows the on/off state";
  EXPECT_EQ(at(off, 21, 5), rgba(0x63, 0x66, 0xf1)) << "indigo stand-in circle";
  EXPECT_EQ(at(off, 21, 21), rgba(0xf8, 0xfa, 0xfc)) << "with the play sign";
  EXPECT_EQ(at(off, 0, 0)[3], 0);

  const auto logo = platform::read_rgba_image_file(QV_SOURCE_DIR "/resources/Quorvantis商标.png", nullptr);
  ASSERT_TRUE(logo);
  const cv::Mat drawn = render_mini_bar_frame(M::frame(0, false, std::nullopt), &*logo);
  ASSERT_EQ(drawn.size(), cv::Size(42, 42));
  EXPECT_EQ(at(drawn, 0, 0)[3], 0) << "the logo's transparent corner stays transparent";
  EXPECT_EQ(at(drawn, 21, 3)[3], 255);
  EXPECT_NEAR(at(drawn, 21, 3)[2], 0xe0, 0x30) << "the logo's blue disc, not the indigo stand-in";
}

TEST(MiniBarRender, FlatteningOntoTheKeyThresholdsAlpha) {
  struct Case {
    cv::Vec4b in;
    cv::Vec3b want;
  };
  const Case cases[] = {
      {rgba(200, 100, 50, 0), {1, 1, 1}},        // transparent: the key
      {rgba(200, 100, 50, 255), {200, 100, 50}},  // opaque: unchanged
      {rgba(201, 101, 51, 128), {201, 101, 51}},  // mostly opaque: its straight colour, never darkened
      {rgba(201, 101, 51, 127), {1, 1, 1}},       // mostly transparent: the key
      {rgba(2, 2, 2, 255), {2, 2, 2}},            // near-black stays: only the key itself is see-through
      {rgba(0, 0, 0, 255), {0, 0, 0}},
      {rgba(1, 1, 1, 255), {0, 0, 0}},            // the key's colour drawn opaque must not vanish
  };
  cv::Mat in(1, static_cast<int>(std::size(cases)), CV_8UC4);
  for (size_t i = 0; i < std::size(cases); ++i) in.at<cv::Vec4b>(0, static_cast<int>(i)) = cases[i].in;
  const cv::Mat out = flatten_onto_key(in);
  ASSERT_EQ(out.type(), CV_8UC3);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(out.at<cv::Vec3b>(0, static_cast<int>(i)), cases[i].want) << "case " << i;
}

}  // namespace
}  // namespace qv
