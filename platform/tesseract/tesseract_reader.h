#pragma once
// One Tesseract instance ("chi_sim+eng", LSTM, sparse-text segmentation) reading prepared grey pictures.
// Not re-entrant: each reader is used by one thread at a time.
#include <tesseract/baseapi.h>

#include <string>
#include <vector>

#include "platform/ocr_engine.h"
#include "platform/tesseract/layout_gaps.h"
#include "platform/tesseract/unsure_words.h"

namespace qv::platform {

class TesseractReader {
 public:
  TesseractReader() = default;
  ~TesseractReader();
  TesseractReader(const TesseractReader&) = delete;
  TesseractReader& operator=(const TesseractReader&) = delete;

  // Loads the language data; false, with `error` set, when it is missing or unreadable.
  bool init(std::string& error);
  // The text lines of `grey` (dark text on white), recognised after an upscale by `scale`; boxes in pixels of
  // `grey`. Throws when Tesseract fails.
  std::vector<OcrItem> read(const cv::Mat& grey, double scale);

  static std::string name();
  static std::string runtime();

 private:
  struct EngineLine {
    std::vector<LineWord> words;
    int height = 0;
  };
  // `grey` upscaled by `scale` with `interpolation` and recognised: its lines' words in pixels of the upscaled
  // picture, with the layout's gaps inside them when `with_gaps`. Throws when Tesseract fails.
  std::vector<EngineLine> _recognize(const cv::Mat& grey, double scale, int interpolation, bool with_gaps);
  std::vector<LayoutGap> _layout_gaps();
  std::vector<EngineLine> _lines(const std::vector<LayoutGap>& gaps);
  std::vector<LineWord> _read_again(const cv::Mat& grey, double scale, const PixelBox& box);

  tesseract::TessBaseAPI _api;
};

}  // namespace qv::platform
