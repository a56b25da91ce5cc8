#pragma once
// The program's pixel buffer: an 8-bit cv::Mat, RGB unless a name says otherwise (the grabber's BGRX, the engine's BGR).
#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>

#include "common/geometry.h"

namespace qv {

class Image {
 public:
  Image() = default;
  explicit Image(cv::Mat mat) : _mat(std::move(mat)) {}

  int width() const { return _mat.cols; }
  int height() const { return _mat.rows; }
  int channels() const { return _mat.channels(); }
  bool empty() const { return _mat.empty(); }
  const cv::Mat& mat() const { return _mat; }
  cv::Mat& mat() { return _mat; }

  // A copy of the part of `rect` that lies inside the image (empty when none does); rows stay continuous.
  Image crop(const Rect& rect) const;

 private:
  cv::Mat _mat;
};

// 32-bit B, G, R, ignored-byte pixels (as the screen grabber delivers them) to RGB.
Image bgrx_to_rgb(const Image& bgrx);
// RGB to the B, G, R order the OCR engine takes.
cv::Mat rgb_to_bgr(const Image& rgb);

// Reads PNG, JPEG, BMP and the other formats Leptonica knows as RGB; none when the file cannot be read.
std::optional<Image> read_image_file(const std::filesystem::path& path);

}  // namespace qv
