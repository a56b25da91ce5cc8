#pragma once
// The recognize action's work off the UI thread: its own OCR engine, the popup's lines and the recognition
// overlay with one font size for all of its texts.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/ocr_engine.h"
#include "recognition/ocr_line.h"
#include "screenshot/font_fitting.h"
#include "screenshot/overlay_text.h"

namespace qv {

// The second OCR engine, apart from the shared one: made at the first recognition (again after a failed making)
// and used by one recognition at a time.
class StandaloneOcr {
 public:
  using Factory = std::function<std::shared_ptr<platform::OcrEngine>(std::string& error)>;
  explicit StandaloneOcr(Factory factory = platform::create_ocr_engine);

  // The items of an RGB image, sorted by (top, left); empty, with a console line, when there is no engine or the
  // recognition failed.
  std::vector<OcrLine> _ocr_recognize_standalone(const Image& region_img);

 private:
  std::mutex _mutex;
  Factory _factory;
  std::shared_ptr<platform::OcrEngine> _engine;
};

struct PopupText {
  std::vector<std::string> lines;
  bool is_chinese = false;
};

// The popup's lines: the items merged into lines and spaced again; "（未识别到文字）" without items.
PopupText popup_text(const std::vector<OcrLine>& items);
// The overlay: one entry per item, all at the median of their searched font sizes.
std::vector<OverlayText> recognition_overlay(const std::vector<OcrLine>& items, const MeasureFn& measure, double ppi);

}  // namespace qv
