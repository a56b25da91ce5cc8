#pragma once
// Tesseract 5 behind the OCR engine interface: "chi_sim+eng", LSTM, sparse-text segmentation.
#include <tesseract/baseapi.h>

#include <mutex>

#include "platform/ocr_engine.h"

namespace qv::platform {

class TesseractEngine : public OcrEngine {
 public:
  TesseractEngine() = default;
  ~TesseractEngine() override;
  // Loads the language data; false, with `error` set, when it is missing or unreadable.
  bool init(std::string& error);

  OcrOutput recognize(const cv::Mat& bgr) override;
  std::string name() const override;
  std::string runtime() const override;

 private:
  std::vector<OcrItem> _read_lines(double scale);

  std::mutex _mutex;  // TessBaseAPI is not re-entrant
  tesseract::TessBaseAPI _api;
};

}  // namespace qv::platform
