#pragma once
// The real parts a hover job runs on: the screen capture (cleared of the program's windows first), the
// shared recognizer and the line translation front.
#include <functional>

#include "hover/hover_ports.h"
#include "recognition/capture_around_mouse.h"
#include "recognition/recognizer.h"
#include "tk/interp.h"
#include "translation/line_translator.h"
#include "translation/text_translator.h"

namespace qv {

// What the UI thread did before a hover grab.
struct GrabClearing {
  bool hid = false;          // a window was taken off the screen: the screen below needs a moment to repaint
  std::vector<Rect> blank;   // screen rectangles of the program's windows left on it, painted out of the image
};

class ClearedCapture : public HoverCapture {
 public:
  // `clear` runs on the UI thread before each grab: it hides the windows that must go and names those that stay.
  ClearedCapture(ScreenCapture& capture, tk::Interp& ui, std::function<GrabClearing()> clear);
  CaptureResult capture_around_mouse(int x, int y) override;

 private:
  ScreenCapture& _capture;
  tk::Interp& _ui;
  std::function<GrabClearing()> _clear;
};

class RecognizerOcr : public HoverOcr {
 public:
  explicit RecognizerOcr(const Recognizer& recognizer) : _r(recognizer) {}
  bool has_engine() const override { return _r._ocr_engine() != nullptr; }
  std::vector<OcrLine> ocr(const Image& image) const override { return _r._ocr_with_engine(image); }
  std::vector<OcrLine> layout(const std::vector<OcrLine>& lines) const override {
    return _r._refine_word_positions(lines);
  }
  std::optional<SmartRangeResult> smart(const Image& image, int left, int top, int box_left,
                                        int box_right) const override {
    return _r._smart_range_ocr(image, left, top, box_left, box_right);
  }

 private:
  const Recognizer& _r;
};

class LineFrontTranslator : public HoverTranslator {
 public:
  // `cancelled` ends a batch's waiting once the job it serves is given up.
  LineFrontTranslator(const LineTranslator& front, const TextTranslator& translator, CancelCheck cancelled = {})
      : _front(front), _translator(translator), _cancelled(std::move(cancelled)) {}
  std::vector<std::string> translate_batch(const std::vector<std::string>& texts,
                                           const BatchProgress& progress) const override {
    return _front._translate_line_batch(texts, _cancelled, progress);
  }
  std::string stats() const override { return _translator.stats(); }

 private:
  const LineTranslator& _front;
  const TextTranslator& _translator;
  CancelCheck _cancelled;
};

// Runs `fn` on the UI thread and waits for it, at most `timeout`; false when it has not run by then.
bool run_on_ui(tk::Interp& ui, std::function<void()> fn, std::chrono::milliseconds timeout);

}  // namespace qv
