#pragma once
// The text-recognition component: the shared OCR engine and the operations that turn screen pixels into
// recognised text items. The application owns one; hover translation, range mark and the float actions call it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"
#include "platform/image.h"
#include "platform/ocr_engine.h"
#include "recognition/ocr_line.h"
#include "recognition/smart_range.h"
#include "recognition/word_tables.h"

namespace qv {

class Recognizer {
 public:
  // Creates the shared engine and reports on the console whether it is ready.
  explicit Recognizer(Config& config);
  // Uses `engine` (none: every recognition yields nothing).
  Recognizer(Config& config, std::shared_ptr<platform::OcrEngine> engine);

  // The shared engine, or null when there is none. Safe to call from several threads.
  const std::shared_ptr<platform::OcrEngine>& _ocr_engine() const { return _engine; }

  // The OCR step on an RGB image: confident English items with restored spaces, split at large gaps.
  // Never throws; empty without an engine or on failure.
  std::vector<OcrLine> _ocr_with_engine(const Image& region_img) const;
  static std::string _restore_ocr_spaces(std::string_view text, int box_width = 0);
  static std::vector<std::string> _dp_word_split(std::string_view text);

  // The sparse-line split runs inside the OCR step only: run again on its result, it would merge what it cut.
  std::vector<OcrLine> _refine_word_positions(const std::vector<OcrLine>& items) const;
  static const WordSet& _FUNCTION_WORDS() { return function_words(); }
  static const WordSet& _MENU_WORDS() { return menu_words(); }

  // Re-captures the hover capture's rows 400 px wider on each side and returns the lines that touch the configured
  // box (image columns orig_range_left..orig_range_right), followed beyond it, in the capture's pixels. Only the
  // image's height is used. None when no line touches the box or on any failure (printed).
  std::optional<SmartRangeResult> _smart_range_ocr(const Image& img, int scr_left, int scr_top, int orig_range_left,
                                                   int orig_range_right) const;
  static std::vector<OcrLine> _split_line_by_gaps(const std::vector<OcrLine>& line_items, double gap_factor = 2.0);

 private:
  Config& _config;
  const std::shared_ptr<platform::OcrEngine> _engine;
};

}  // namespace qv
