#pragma once
// The translate action's flow on its worker thread: recognise the region, keep its English lines, translate them
// in one batch and hand each cleaned translation on with a font size fitted to its line's box.
#include <functional>
#include <string>

#include "platform/image.h"
#include "recognition/recognizer.h"
#include "screenshot/font_fitting.h"
#include "screenshot/overlay_text.h"
#include "translation/line_translator.h"

namespace qv {

struct TranslateFlowParts {
  const Recognizer& recognizer;
  const LineTranslator& translator;
  std::function<std::string(const std::string&)> clean;
  MeasureFn measure;
  int start_font_size = 10;
};

using EmitFn = std::function<void(OverlayText)>;

// The flow itself; each result goes to `emit` in line order. Returns the number of results.
int _do_translate_ocr_then_text_impl(const TranslateFlowParts& parts, const Image& region_img, double ppi,
                                     const EmitFn& emit);
// The flow behind an error guard that prints the failure's type and message.
int _do_translate_ocr_then_text(const TranslateFlowParts& parts, const Image& region_img, double ppi,
                                const EmitFn& emit);


}  // namespace qv
