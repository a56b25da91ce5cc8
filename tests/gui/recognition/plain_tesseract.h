#pragma once
// The benchmark's yardstick: Tesseract as it comes ("chi_sim+eng", LSTM, sparse text, 2x, dark images inverted,
// its own global thresholding), each text line one item with its trimmed text. Like the program's engine it keeps
// OpenMP out of a recognition, so the two are timed alike.
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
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

  // Words whose centre lies in one of `left_out` (boxes in pixels of `rgb`) are taken out of their lines, as if
  // the program's item filter had seen them; a line that loses words is made of the rest, spaced as Tesseract
  // spaced them.
  std::vector<OcrLine> read(const Image& rgb, const std::vector<Rect>& left_out = {}) {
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
      if (it) {
        do {
          int l, t, r, b;
          std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
          if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b)) continue;
          const std::string kept = left_out.empty() ? text.get() : _kept_words(*it, left_out, text.get());
          const std::string trimmed = utf8::trim(kept);
          if (!trimmed.empty()) lines.push_back({trimmed, l / 2, t / 2, r / 2, b / 2});
        } while (it->Next(tesseract::RIL_TEXTLINE));
      }
    }
    _api.Clear();
    return lines;
  }

 private:
  // The text of the line `line` stands at without its words in `left_out`; the line's own text when none is.
  static std::string _kept_words(const tesseract::ResultIterator& line, const std::vector<Rect>& left_out,
                                 const std::string& whole) {
    tesseract::ResultIterator word(line);
    std::string text;
    bool dropped = false;
    do {
      int l, t, r, b;
      std::unique_ptr<char[]> w(word.GetUTF8Text(tesseract::RIL_WORD));
      if (!w || !word.BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
      const Point centre{(l + r) / 4, (t + b) / 4};
      if (std::any_of(left_out.begin(), left_out.end(), [&](const Rect& box) { return box.contains(centre); })) {
        dropped = true;
        continue;
      }
      text += (text.empty() || word.BlanksBeforeWord() == 0 ? "" : " ") + std::string(w.get());
    } while (!word.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && word.Next(tesseract::RIL_WORD));
    return dropped ? text : whole;
  }

  tesseract::TessBaseAPI _api;
};

}  // namespace qv::test
