#include "panel/mini_bar_render.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/icon_file.h"

namespace qv {
namespace {

using M = MiniBarModel;

cv::Vec4b rgba(int r, int g, int b, int a = 255) {
  return cv::Vec4b(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b), static_cast<uchar>(a));
}
// OpenCV indexes by row first, so y goes before x.
cv::Vec4b at(const cv::Mat& img, int x, int y) { return img.at<cv::Vec4b>(y, x); }

TEST(MiniBarRender, OpenBarCirclesIconsAndTheLensHole) {
  const cv::Mat off = render_mini_bar_frame(M::frame(1.0, false, std::nullopt), nullptr);
  ASSERT_EQ(off.cols, 88);
  ASSERT_EQ(off.rows, 42);
  ASSERT_EQ(off.type(), CV_8UC4);
  // 15 px above the centre is inside the radius of 20 but clear of the icon, so the plain circle
  // colour shows.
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
  // This pixel tells the two icons apart: it has the circle's colour beside the play triangle and
  // the icon's colour within the stop square.
  EXPECT_EQ(at(on, 15, 15), rgba(0xf8, 0xfa, 0xfc)) << "the stop square reaches where the triangle does not";
  EXPECT_EQ(at(on, 29, 21), rgba(0x22, 0xc5, 0x5e)) << "beyond the square";
}

TEST(MiniBarRender, CollapsedBarIgnoresTheSwitchAndShowsTheLogoWhenThereIsOne) {
  const cv::Mat off = render_mini_bar_frame(M::frame(0, false, std::nullopt), nullptr);
  const cv::Mat on = render_mini_bar_frame(M::frame(0, true, std::nullopt), nullptr);
  // The sizes are settled first because cv::norm throws on images of different size.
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
  // Alpha is cut between 127 and 128: below, the pixel becomes the key (1, 1, 1); from 128 up its
  // colour is kept unscaled. An opaque pixel of exactly the key's colour moves to (0, 0, 0) so
  // that it stays visible.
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

TEST(MiniBarRender, PremultipliedPixelsForThe32BitWindow) {
  cv::Mat in(1, 4, CV_8UC4);
  in.at<cv::Vec4b>(0, 0) = rgba(200, 100, 50, 255);
  in.at<cv::Vec4b>(0, 1) = rgba(200, 100, 50, 0);
  // Red is 201 * 128 + 127 = 25855, which divided by 255 truncates to 101; the same sum gives 51
  // for green and 26 for blue.
  in.at<cv::Vec4b>(0, 2) = rgba(201, 101, 51, 128);
  in.at<cv::Vec4b>(0, 3) = rgba(255, 255, 255, 1);
  const cv::Mat out = premultiplied_bgra(in);
  EXPECT_EQ(out.at<cv::Vec4b>(0, 0), cv::Vec4b(50, 100, 200, 255)) << "B, G, R, A order";
  EXPECT_EQ(out.at<cv::Vec4b>(0, 1), cv::Vec4b(0, 0, 0, 0));
  EXPECT_EQ(out.at<cv::Vec4b>(0, 2), cv::Vec4b(26, 51, 101, 128)) << "(c * a + 127) / 255";
  EXPECT_EQ(out.at<cv::Vec4b>(0, 3), cv::Vec4b(1, 1, 1, 1));
}

TEST(MiniBarRender, TheLogoIsPremultipliedOnlyOnce) {
  // A hard-edged blue disc like the shipped logo: its rim, scaled down, keeps the disc's colour.
  cv::Mat logo(96, 96, CV_8UC4, cv::Scalar(0, 0, 0, 0));
  cv::circle(logo, {48, 48}, 44, cv::Scalar(74, 144, 217, 255), cv::FILLED);
  const cv::Mat frame = render_mini_bar_frame(M::frame(0, false, std::nullopt), &logo);
  int rim = 0;
  for (int y = 0; y < frame.rows; ++y)
    for (int x = 0; x < frame.cols; ++x) {
      const cv::Vec4b p = frame.at<cv::Vec4b>(y, x);
      // Only the partly transparent edge matters here. Its colour must still be the full one: a
      // blue of 217 multiplied by alpha 128 once too often would be about 109, far outside the
      // tolerance of 12.
      if (p[3] == 0 || p[3] == 255) continue;
      ++rim;
      EXPECT_NEAR(p[0], 74, 12) << x << "," << y << " alpha " << int(p[3]);
      EXPECT_NEAR(p[1], 144, 12) << x << "," << y;
      EXPECT_NEAR(p[2], 217, 12) << x << "," << y;
    }
  // Without this count the test would also pass on an image with no partly transparent pixel.
  EXPECT_GT(rim, 20) << "the edge is smooth";
}

}  // namespace
}  // namespace qv
