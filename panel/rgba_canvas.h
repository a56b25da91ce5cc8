#pragma once
// Small drawing on 8-bit RGBA images (straight alpha): filled shapes that set their pixels, and alpha-weighted
// resizing. Used for the tray icon's drawn stand-in and the mini bar's frames.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace qv::rgba {

// "#rrggbb" as an RGBA colour with the given alpha.
cv::Scalar hex_colour(const std::string& hex, int alpha = 255);
// A fully transparent w x h image.
cv::Mat blank(int w, int h);
// Shapes by their boxes in pixel coordinates, the last row and column included; pixels are written, not blended.
void fill_ellipse(cv::Mat& img, double x0, double y0, double x1, double y1, const cv::Scalar& colour);
void fill_polygon(cv::Mat& img, const std::vector<cv::Point2d>& corners, const cv::Scalar& colour);
void fill_rect(cv::Mat& img, double x0, double y0, double x1, double y1, const cv::Scalar& colour);
// Resized by the Lanczos filter with colours weighted by their alpha, so transparent pixels lend no colour.
cv::Mat resize(const cv::Mat& img, int w, int h);

// Visits every pixel on the calling thread: these images are icon-sized, and cv::Mat::forEach would hand them to
// a thread pool for nothing.
template <class Pixel, class F>
void for_each_pixel(cv::Mat& img, F f) {
  for (int y = 0; y < img.rows; ++y) {
    Pixel* row = img.ptr<Pixel>(y);
    for (int x = 0; x < img.cols; ++x) f(row[x]);
  }
}

}  // namespace qv::rgba
