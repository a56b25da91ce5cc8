#pragma once
// The benchmark's yardstick: Tesseract as it comes ("chi_sim+eng", LSTM, sparse text, 2x, dark images inverted,
// its own global thresholding), each text line one item with its trimmed text. Like the program's engine it keeps
// OpenMP out of a recognition, so the two are timed alike.
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "common/utf8.h"
#include "platform/image.h"
#include "recognition/ocr_line.h"

namespace qv::test {

class PlainTesseract {
 public:
  PlainTesseract() {
    _api.SetVariable("debug_file", "/dev/null");
    if (_api.Init(nullptr, "chi_sim+eng", tesseract::OEM_LSTM_ONLY) != 0)
      throw std::runtime_error("no Tesseract language data");
    _api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  }
  ~PlainTesseract() { _api.End(); }

  std::vector<OcrLine> read(const Image& rgb) {
    omp_set_max_active_levels(0);
    cv::Mat grey, scaled;
    cv::cvtColor(rgb.mat(), grey, cv::COLOR_RGB2GRAY);
    if (cv::mean(grey)[0] < 128.0) grey = 255 - grey;
    cv::resize(grey, scaled, cv::Size(), 2.0, 2.0, cv::INTER_CUBIC);
    _api.SetImage(scaled.data, scaled.cols, scaled.rows, 1, static_cast<int>(scaled.step));
    _api.SetSourceResolution(144);
    std::vector<OcrLine> lines;
    if (_api.Recognize(nullptr) == 0) {
      std::unique_ptr<tesseract::ResultIterator> it(_api.GetIterator());
      constexpr auto level = tesseract::RIL_TEXTLINE;
      if (it) {
        do {
          int l, t, r, b;
          std::unique_ptr<char[]> text(it->GetUTF8Text(level));
          if (!text || !it->BoundingBox(level, &l, &t, &r, &b)) continue;
          const std::string trimmed = utf8::trim(text.get());
          if (!trimmed.empty()) lines.push_back({trimmed, l / 2, t / 2, r / 2, b / 2});
        } while (it->Next(level));
      }
    }
    _api.Clear();
    return lines;
  }

 private:
  tesseract::TessBaseAPI _api;
};

}  // namespace qv::test
