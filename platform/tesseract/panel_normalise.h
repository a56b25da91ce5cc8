#pragma once
// Preparation of screen pictures for OCR: every flat panel (the page, a coloured button, a selected row, a status
// bar, a sidebar) becomes dark text on white, whatever its shade and the polarity of its text.
#include <opencv2/core.hpp>

namespace qv::platform {

// `grey`: an 8-bit one-channel picture. Panels are handled from the largest to the smallest, so a panel inside
// another keeps its own form; pixels outside every panel are left as they are.
cv::Mat normalise_panels(const cv::Mat& grey);

}  // namespace qv::platform
