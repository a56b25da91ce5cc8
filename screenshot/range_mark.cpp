#include "screenshot/range_mark.h"

#include <exception>
#include <thread>

#include "hover/overlay_line.h"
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
    items = _p.recognizer._split_sparse_lines(items);
  } catch (const std::exception&) {
  }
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
  _p.root->post([layer, lines, offset_x, offset_y] { layer->show(lines, offset_x, offset_y); });
  _timers.after(100, [this, layer] { _start_eager_translation(layer); });
}

// Pointer moves and Esc do not stop a range mark's translation: the cancel event is cleared and not looked at.
void RangeMark::_start_eager_translation(std::shared_ptr<InteractLayer> layer) {
  const std::vector<std::string> texts = layer->model().line_texts();
  std::thread([layer, texts, tk = _p.root, &host = _p.host, &translator = _p.translator, clean = _p.clean_fn] {
    if (!layer->visible() || texts.empty()) return;
    host.clear_translate_cancel();
    std::vector<std::string> results;
    try {
      results = translator._translate_line_batch(texts);
    } catch (const std::exception& e) {
      print_line(std::string("[范围标记] 批量翻译异常: ") + e.what());
      return;
    }
    if (results.empty()) return;
    for (const auto& t : cleaned_translations(results, texts.size(), clean)) {
      tk->post([layer, t] {
        if (layer->visible()) layer->_on_line_translated(t.index, t.text);
      });
    }
  }).detach();
}

}  // namespace qv
