#include "panel/mini_bar_render.h"

#include "panel/rgba_canvas.h"

namespace qv {
namespace {

using M = MiniBarModel;
constexpr double S = M::_AA_SCALE;
constexpr int kOpaqueFrom = 128;  // the colour key shows a pixel fully or not at all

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

void draw_camera_icon(cv::Mat& img, double cx, double cy, double r, const cv::Scalar& lens) {
  const cv::Scalar ink = rgba::hex_colour(M::_COLOR_ICON);
  const double s = 0.38 * r;
  rgba::fill_rect(img, (cx - s) * S, (cy - 0.5 * s) * S, (cx + s) * S, (cy + 0.8 * s) * S, ink);
  rgba::fill_rect(img, (cx - 0.35 * s) * S, (cy - 0.85 * s) * S, (cx + 0.35 * s) * S, (cy - 0.5 * s) * S, ink);
  // The lens pixels are written, not blended: cleared, it is a hole through the icon and the circle.
  const double lr = 0.35 * s, ly = cy + 0.15 * s;
  rgba::fill_ellipse(img, (cx - lr) * S, (ly - lr) * S, (cx + lr) * S, (ly + lr) * S, lens);
}

void draw_circles(cv::Mat& img, const std::vector<MiniBarCircle>& circles, bool lens_hole) {
  for (const auto& c : circles)
    rgba::fill_ellipse(img, (c.cx - c.r) * S, (c.cy - c.r) * S, (c.cx + c.r) * S, (c.cy + c.r) * S,
                       rgba::hex_colour(c.colour));
  for (const auto& c : circles) {
    if (c.icon == MiniBarIcon::toggle) draw_toggle_icon(img, c.cx, c.cy, c.r, c.on);
    else draw_camera_icon(img, c.cx, c.cy, c.r, lens_hole ? cv::Scalar(0, 0, 0, 0) : rgba::hex_colour(c.colour));
  }
}

}  // namespace

cv::Mat render_mini_bar_frame(const MiniBarFrame& frame, const cv::Mat* logo, bool lens_hole) {
  const int sw = static_cast<int>(frame.width * S), sh = static_cast<int>(frame.height * S);
  cv::Mat big;
  if (frame.logo && logo && !logo->empty()) {
    // Pasted through its own alpha onto a transparent image the logo stays itself: straight colours, which the
    // alpha-weighted scaling and the window's drawing each premultiply once.
    big = rgba::resize(*logo, sw, sh);
  } else {
    big = rgba::blank(sw, sh);
    draw_circles(big, M::discs(frame), lens_hole);
  }
  return rgba::resize(big, frame.width, frame.height);
}

cv::Mat flatten_onto_key(const cv::Mat& rgba) {
  cv::Mat rgb(rgba.rows, rgba.cols, CV_8UC3);
  for (int y = 0; y < rgba.rows; ++y) {
    const auto* in = rgba.ptr<cv::Vec4b>(y);
    auto* out = rgb.ptr<cv::Vec3b>(y);
    for (int x = 0; x < rgba.cols; ++x) {
      cv::Vec3b p(1, 1, 1);
      if (in[x][3] >= kOpaqueFrom) p = cv::Vec3b(in[x][0], in[x][1], in[x][2]);
      // A drawn pixel of the key's own colour would vanish with it; one step darker looks the same.
      if (in[x][3] >= kOpaqueFrom && p == cv::Vec3b(1, 1, 1)) p = cv::Vec3b(0, 0, 0);
      out[x] = p;
    }
  }
  return rgb;
}

cv::Mat premultiplied_bgra(const cv::Mat& rgba) {
  cv::Mat out(rgba.rows, rgba.cols, CV_8UC4);
  for (int y = 0; y < rgba.rows; ++y) {
    const auto* in = rgba.ptr<cv::Vec4b>(y);
    auto* px = out.ptr<cv::Vec4b>(y);
    for (int x = 0; x < rgba.cols; ++x) {
      const int a = in[x][3];
      auto times_alpha = [a](int c) { return static_cast<uchar>((c * a + 127) / 255); };
      px[x] = cv::Vec4b(times_alpha(in[x][2]), times_alpha(in[x][1]), times_alpha(in[x][0]), static_cast<uchar>(a));
    }
  }
  return out;
}

}  // namespace qv
