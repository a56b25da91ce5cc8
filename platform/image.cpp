/*
 * Converts pixels between the channel orders the program uses and loads picture files as RGB. Each
 * function builds a new matrix and leaves its input alone, so the results share no pixels with the
 * source.
 */
#include "platform/image.h"

#include <leptonica/allheaders.h>

#include <memory>
#include <opencv2/imgproc.hpp>

namespace qv {
namespace {

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

}  // namespace

Image Image::crop(const Rect& rect) const {
  const cv::Rect wanted(rect.left, rect.top, rect.width, rect.height);
  // The intersection clips to the image: in one 100 wide, left 90 with width 30 leaves 10 columns.
  const cv::Rect inside = wanted & cv::Rect(0, 0, width(), height());
  if (inside.empty()) return Image();
  // The selection alone would be a view into this image's buffer with gaps between rows; the clone
  // owns its pixels.
  return Image(_mat(inside).clone());
}

Image bgrx_to_rgb(const Image& bgrx) {
  cv::Mat rgb;
  cv::cvtColor(bgrx.mat(), rgb, cv::COLOR_BGRA2RGB);
  return Image(std::move(rgb));
}

cv::Mat rgb_to_bgr(const Image& rgb) {
  cv::Mat bgr;
  cv::cvtColor(rgb.mat(), bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

std::optional<Image> read_image_file(const std::filesystem::path& path) {
  PixPtr pix(pixRead(path.c_str()));
  if (!pix) return std::nullopt;
  // Palette, grey and other depths all become one 32-bit word per pixel, so the loop below handles
  // a single layout.
  PixPtr pix32(pixConvertTo32(pix.get()));
  if (!pix32) return std::nullopt;
  const int w = static_cast<int>(pixGetWidth(pix32.get()));
  const int h = static_cast<int>(pixGetHeight(pix32.get()));
  const int wpl = pixGetWpl(pix32.get());
  const l_uint32* data = pixGetData(pix32.get());
  cv::Mat rgb(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * wpl;
    auto* out = rgb.ptr<cv::Vec3b>(y);
    for (int x = 0; x < w; ++x) {
      l_int32 r, g, b;
      extractRGBValues(line[x], &r, &g, &b);
      out[x] = cv::Vec3b(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b));
    }
  }
  return Image(std::move(rgb));
}


}  // namespace qv
