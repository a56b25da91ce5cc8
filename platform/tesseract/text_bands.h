#pragma once
// Horizontal bands of a page that can be recognised apart: cut only across blank rows, never through a line.
#include <opencv2/core.hpp>

#include <vector>

namespace qv::platform {

struct TextBand {
  int top = 0;     // first row
  int bottom = 0;  // one past the last row
  double scale = 1.0;  // upscale its smallest text needs before recognition
};

// `grey`: dark text on white. At most `count` bands of about equal amounts of ink, top to bottom, covering every
// row; one band when there is no blank row to cut at.
std::vector<TextBand> plan_text_bands(const cv::Mat& grey, int count);

}  // namespace qv::platform
