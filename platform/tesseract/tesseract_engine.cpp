#include "platform/tesseract/tesseract_engine.h"

#include <chrono>
#include <opencv2/imgproc.hpp>

#include "platform/tesseract/panel_normalise.h"
#include "platform/tesseract/tesseract_pool.h"

namespace qv::platform {
namespace {

constexpr double kMidGrey = 128.0;
// Instances that do not stay unload after this long without work.
constexpr std::chrono::seconds kPoolIdle{30};

}  // namespace

// Grey, inverted when mostly dark (dense light text on a dark screen may fill more than a panel's share), dark
// text on white in every panel, which Tesseract's global thresholding then reads well; the upscale small screen
// glyphs need is chosen per band of text (text_bands.h).
cv::Mat prepare_page(const cv::Mat& bgr) {
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  if (cv::mean(grey)[0] < kMidGrey) grey = 255 - grey;
  return normalise_panels(grey);
}

namespace {

std::shared_ptr<OcrEngine> create_pool(int size, bool first_stays, std::string& error) {
  try {
    return TesseractPool::create(size, kPoolIdle, error, first_stays);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<OcrEngine> create_ocr_engine(std::string& error) { return create_pool(1, false, error); }

std::shared_ptr<OcrEngine> create_ocr_pool(std::string& error) {
  return create_pool(TesseractPool::default_size(), true, error);
}

}  // namespace qv::platform
