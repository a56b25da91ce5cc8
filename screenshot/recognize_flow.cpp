/*
 * Runs recognition on an engine of its own and prepares the items for two displays. popup_text
 * merges them into lines of text, while recognition_overlay leaves each item at its own box and
 * evens out the font size. Failures inside the recognition become a console line and an empty
 * list, which popup_text turns into a notice.
 */
#include "screenshot/recognize_flow.h"

#include <chrono>

#include "recognition/console.h"
#include "screenshot/recognize_lines.h"

namespace qv {

StandaloneOcr::StandaloneOcr(Factory factory) : _factory(std::move(factory)) {}

std::vector<OcrLine> StandaloneOcr::_ocr_recognize_standalone(const Image& region_img) {
  // Held through both the making and the recognition, so a second caller waits instead of building
  // another engine.
  std::lock_guard lock(_mutex);
  try {
    if (!_engine) {
      std::string error;
      // A null result leaves _engine empty, so the next call tries the factory again.
      _engine = _factory(error);
      if (!_engine) {
        print_line("[独立OCR] OCR引擎未安装: " + error);
        return {};
      }
    }
    const auto start = std::chrono::steady_clock::now();
    const platform::OcrOutput output = _engine->recognize(rgb_to_bgr(region_img));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<OcrLine> items = standalone_items(output);
    print_line("[独立OCR] 识别" + std::to_string(items.size()) + "项，耗时" + fixed(seconds, 2) + "s");
    return items;
  } catch (const std::exception& e) {
    print_line(std::string("[独立OCR] 识别失败: ") + e.what());
    return {};
  }
}

PopupText popup_text(const std::vector<OcrLine>& items) {
  if (items.empty()) return {{"（未识别到文字）"}, false};
  std::vector<OcrLine> sorted = items;
  // merge_ocr_lines compares neighbours in list order, so it needs the items from top to bottom.
  std::stable_sort(sorted.begin(), sorted.end(), [](const OcrLine& a, const OcrLine& b) {
    return std::pair(a.top, a.left) < std::pair(b.top, b.left);
  });
  PopupText out;
  for (const auto& line : merge_ocr_lines(sorted)) out.lines.push_back(refine_line_words(line));
  out.is_chinese = is_chinese_text(out.lines);
  return out;
}

std::vector<OverlayText> recognition_overlay(const std::vector<OcrLine>& items, const MeasureFn& measure, double ppi) {
  std::vector<OverlayText> entries = overlay_entries(items);
  std::vector<int> sizes;
  for (const auto& e : entries) sizes.push_back(search_overlay_font(measure, e.text, e.width, ppi));
  // The median keeps one very short or very long text from setting the size for all; some texts
  // may therefore run past their boxes.
  const int size = median_font_size(sizes);
  for (auto& e : entries) e.font_size = size;
  return entries;
}

}  // namespace qv
