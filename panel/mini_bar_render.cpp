#include "panel/mini_bar_render.h"

#include "panel/rgba_canvas.h"

namespace qv {
namespace {

using M = MiniBarModel;
constexpr double S = M::_AA_SCALE;

void draw_toggle_icon(cv::Mat& img, double cx, double cy, double r, bool on) {
  const cv::Scalar ink = rgba::hex_colour(M::_COLOR_ICON);
  if (on) {
    const double h = 0.35 * r;
    rgba::fill_rect(img, (cx - h) * S, (cy - h) * S, (cx + h) * S, (cy + h) * S, ink);
    return;
  }
  const double s = 0.45 * r;
  rgba::fill_polygon(img, {{(cx - 0.4 * s) * S, (cy - s) * S}, {(cx - 0.4 * s) * S, (cy + s) * S},
                           {(cx + 0.8 * s) * S, cy * S}},
                     ink);
}

void draw_camera_icon(cv::Mat& img, double cx, double cy, double r) {
  const cv::Scalar ink = rgba::hex_colour(M::_COLOR_ICON);
  const double s = 0.38 * r;
  rgba::fill_rect(img, (cx - s) * S, (cy - 0.5 * s) * S, (cx + s) * S, (cy + 0.8 * s) * S, ink);
  rgba::fill_rect(img, (cx - 0.35 * s) * S, (cy - 0.85 * s) * S, (cx + 0.35 * s) * S, (cy - 0.5 * s) * S, ink);
  // The lens is a hole through the icon and the circle: its pixels are cleared, not painted.
  const double lr = 0.35 * s, ly = cy + 0.15 * s;
  rgba::fill_ellipse(img, (cx - lr) * S, (ly - lr) * S, (cx + lr) * S, (ly + lr) * S, cv::Scalar(0, 0, 0, 0));
}

void draw_circles(cv::Mat& img, const std::vector<MiniBarCircle>& circles) {
  for (const auto& c : circles)
    rgba::fill_ellipse(img, (c.cx - c.r) * S, (c.cy - c.r) * S, (c.cx + c.r) * S, (c.cy + c.r) * S,
                       rgba::hex_colour(c.colour));
  for (const auto& c : circles) {
    if (c.icon == MiniBarIcon::toggle) draw_toggle_icon(img, c.cx, c.cy, c.r, c.on);
    else draw_camera_icon(img, c.cx, c.cy, c.r);
  }
}

// The logo pasted onto a transparent image through its own alpha: every channel, alpha too, times alpha / 255.
cv::Mat logo_layer(const cv::Mat& logo, int w, int h) {
  cv::Mat scaled = rgba::resize(logo, w, h);
  rgba::for_each_pixel<cv::Vec4b>(scaled, [](cv::Vec4b& p) {
    const int a = p[3];
    for (int c = 0; c < 4; ++c) p[c] = static_cast<uchar>(p[c] * a / 255);
  });
  return scaled;
}

}  // namespace

cv::Mat render_mini_bar_frame(const MiniBarFrame& frame, const cv::Mat* logo) {
  const int sw = static_cast<int>(frame.width * S), sh = static_cast<int>(frame.height * S);
  cv::Mat big;
  if (frame.logo && logo && !logo->empty()) {
    big = logo_layer(*logo, sw, sh);
  } else {
    big = rgba::blank(sw, sh);
    auto circles = frame.circles;
    if (frame.logo)
      circles = {{frame.width / 2.0, frame.height / 2.0, M::_R, M::_COLOR_START, MiniBarIcon::toggle, false}};
    draw_circles(big, circles);
  }
  return rgba::resize(big, frame.width, frame.height);
}

cv::Mat flatten_onto_key(const cv::Mat& rgba) {
  cv::Mat rgb(rgba.rows, rgba.cols, CV_8UC3);
  for (int y = 0; y < rgba.rows; ++y) {
    const auto* in = rgba.ptr<cv::Vec4b>(y);
    auto* out = rgb.ptr<cv::Vec3b>(y);
    for (int x = 0; x < rgba.cols; ++x) {
      const int a = in[x][3];
      cv::Vec3b p(1, 1, 1);
      if (a == 255) p = cv::Vec3b(in[x][0], in[x][1], in[x][2]);
      else if (a > 0)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uchar>((in[x][c] * a + (255 - a) + 127) / 255);
      if (p[0] <= 2 && p[1] <= 2 && p[2] <= 2) p = cv::Vec3b(1, 1, 1);
      out[x] = p;
    }
  }
  return rgb;
}

}  // namespace qv
