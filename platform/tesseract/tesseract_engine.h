#pragma once
// Tesseract 5 behind the OCR engine interface: "chi_sim+eng", LSTM, sparse-text segmentation, on pictures
// prepared here.
#include <opencv2/core.hpp>

namespace qv::platform {

// An 8-bit B, G, R screen picture as the engine reads it: grey, dark text on white in every panel.
cv::Mat prepare_page(const cv::Mat& bgr);

}  // namespace qv::platform
