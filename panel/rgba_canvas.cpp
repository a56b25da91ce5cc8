/*
 * Draws filled ellipses and polygons with sub-pixel corners on RGBA images, and rescales such
 * images without colour fringes. Shape coordinates become fixed point before OpenCV sees them, and
 * rectangles take the polygon route. Resizing multiplies colour by alpha, filters in float, then
 * divides the alpha out again.
 */
#include "panel/rgba_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

namespace qv::rgba {
namespace {

constexpr int kShift = 8;  // fractional bits of the drawing coordinates
constexpr double kOne = 1 << kShift;

// Rounds to the nearest 1/256 pixel: 1.5 becomes 384, which OpenCV reads as 1.5 again because the
// drawing calls pass kShift.
cv::Point fixed(double x, double y) {
  return {static_cast<int>(std::lround(x * kOne)), static_cast<int>(std::lround(y * kOne))};
}

cv::Mat premultiplied(const cv::Mat& img) {
  cv::Mat f;
  img.convertTo(f, CV_32FC4);
  for_each_pixel<cv::Vec4f>(f, [](cv::Vec4f& p) {
    const float a = p[3] / 255.0f;
    p[0] *= a;
    p[1] *= a;
    p[2] *= a;
  });
  return f;
}

}  // namespace

cv::Scalar hex_colour(const std::string& hex, int alpha) {
  // Anything but seven characters starting with '#' gives black at the requested alpha; "#4a90d9"
  // gives 74, 144, 217.
  const long v = hex.size() == 7 && hex[0] == '#' ? std::strtol(hex.c_str() + 1, nullptr, 16) : 0;
  return cv::Scalar((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, alpha);
}

cv::Mat blank(int w, int h) { return cv::Mat(h, w, CV_8UC4, cv::Scalar(0, 0, 0, 0)); }

void fill_ellipse(cv::Mat& img, double x0, double y0, double x1, double y1, const cv::Scalar& colour) {
  const cv::Point centre = fixed((x0 + x1) / 2, (y0 + y1) / 2);
  const cv::Size axes(static_cast<int>(std::lround((x1 - x0) / 2 * kOne)),
                      static_cast<int>(std::lround((y1 - y0) / 2 * kOne)));
  cv::ellipse(img, centre, axes, 0, 0, 360, colour, cv::FILLED, cv::LINE_8, kShift);
}

void fill_polygon(cv::Mat& img, const std::vector<cv::Point2d>& corners, const cv::Scalar& colour) {
  std::vector<cv::Point> points;
  for (const auto& c : corners) points.push_back(fixed(c.x, c.y));
  cv::fillConvexPoly(img, points, colour, cv::LINE_8, kShift);
}

void fill_rect(cv::Mat& img, double x0, double y0, double x1, double y1, const cv::Scalar& colour) {
  fill_polygon(img, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

cv::Mat resize(const cv::Mat& img, int w, int h) {
  if (img.cols == w && img.rows == h) return img.clone();
  cv::Mat scaled;
  cv::resize(premultiplied(img), scaled, cv::Size(w, h), 0, 0, cv::INTER_LANCZOS4);
  for_each_pixel<cv::Vec4f>(scaled, [](cv::Vec4f& p) {
    const float a = std::clamp(p[3], 0.0f, 255.0f);
    // Lanczos weights can be negative, so results may leave 0..255 and need clamping. Zero alpha
    // cannot be divided out, so those pixels become black.
    for (int c = 0; c < 3; ++c) p[c] = a > 0 ? std::clamp(p[c] * 255.0f / a, 0.0f, 255.0f) : 0.0f;
    p[3] = a;
  });
  cv::Mat out;
  scaled.convertTo(out, CV_8UC4);
  return out;
}

}  // namespace qv::rgba
