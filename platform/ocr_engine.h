#pragma once
// The OCR engine: a B, G, R image in, one item per text line out (four corners, text, confidence), plus stage times.
#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace qv::platform {

struct OcrItem {
  std::vector<cv::Point2d> box;  // four corners in pixels of the given image; any other count is a malformed item
  std::string text;              // UTF-8
  double confidence = 0.0;       // 0..1
  // Byte offsets into `text` where the engine's layout saw a gap between two words that its reading then joined
  // into one ("Waitforthe" with gaps before "for" and "the"); which of them are lost spaces is for the caller to
  // judge.
  std::vector<size_t> joined_gaps = {};
};

struct OcrOutput {
  std::vector<OcrItem> items;   // empty when no text was found
  std::vector<double> timings;  // seconds per engine stage
};

class OcrEngine {
 public:
  virtual ~OcrEngine() = default;
  // Safe from any thread: each engine runs one recognition at a time.
  virtual OcrOutput recognize(const cv::Mat& bgr) = 0;
  // A recognition is likely soon: an engine that loads parts of itself on demand may start now. Returns at once.
  virtual void warm_up() {}
  virtual std::string name() const = 0;     // the engine and its version
  virtual std::string runtime() const = 0;  // the recognition model it runs
};

// A new engine for printed Chinese and English; null, with `error` set, when it or its language data is missing.
// After a while without work it lets its memory go, and loads again for the next recognition.
std::shared_ptr<OcrEngine> create_ocr_engine(std::string& error);
// The same for the program's shared use: a picture's bands of text are recognised side by side on several cores,
// as many as it has bands. It keeps the memory of one engine while idle.
std::shared_ptr<OcrEngine> create_ocr_pool(std::string& error);

}  // namespace qv::platform
