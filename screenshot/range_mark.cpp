#include "screenshot/range_mark.h"

#include <exception>

#include "hover/eager_translation.h"
#include "recognition/console.h"
#include "screenshot/range_mark_lines.h"

namespace qv {

RangeMark::RangeMark(ScreenshotParts parts) : _p(std::move(parts)), _timers(*_p.root) {}

RangeMark::~RangeMark() = default;

void RangeMark::_do_range_mark(const Image& region_img, int offset_x, int offset_y) {
  print_line("[范围标记] 区域: (" + std::to_string(region_img.width()) + ", " + std::to_string(region_img.height()) +
             "), 偏移: (" + std::to_string(offset_x) + ", " + std::to_string(offset_y) + ")");
  std::vector<OcrLine> items = _p.recognizer._ocr_with_engine(region_img);
  if (items.empty()) {
    print_line("[范围标记] OCR未识别到文字");
    return;
  }
  // A failing layout step leaves the items as they were before it.
  try {
    items = _p.recognizer._refine_word_positions(items);
  } catch (const std::exception&) {
  }
  std::vector<InteractLine> lines = range_mark_lines(items);
  if (lines.empty()) {
    print_line("[范围标记] 过滤后无有效英文行");
    return;
  }
  print_line("[范围标记] OCR有效" + std::to_string(lines.size()) + "行");
  const LayerKind kind = _p.config.get(cfg::RANGE_INTERACT_MODE) == "dot" ? LayerKind::dot : LayerKind::highlight;
  auto layer = std::make_shared<InteractLayer>(kind, _p.root, _p.config, _p.window_system);
  _p.host.add_range_mark_layer(layer);
  // The pointer travels inside the region the user drew on its way to the text: that keeps the layer too.
  const BoxRect region{offset_x, offset_y, offset_x + region_img.width(), offset_y + region_img.height()};
  _p.root->post([layer, lines, offset_x, offset_y, region] { layer->show(lines, offset_x, offset_y, region); });
  _timers.after(100, [this, layer] { _start_eager_translation(layer); });
}

// Pointer moves and Esc do not stop a range mark's translation: the cancel event is cleared and not looked at.
void RangeMark::_start_eager_translation(std::shared_ptr<InteractLayer> layer) {
  start_eager_translation(layer, layer->model().line_texts(),
                          range_mark_translation(
                              [&translator = _p.translator](const std::vector<std::string>& texts,
                                                            const BatchProgress& progress) {
                                return translator._translate_line_batch(texts, {}, progress);
                              },
                              _p.clean_fn, [&host = _p.host] { host.clear_translate_cancel(); }));
}

}  // namespace qv
