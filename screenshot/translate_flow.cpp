/*
 * Turns one captured region into fitted translations. Recognition, word refinement and line
 * filtering run first, a single batch call then translates the lines that are left, and each
 * usable result is paired with its line by index and passed to the callback. The outer function
 * runs the inner one and turns a standard exception into a printed message and a count of zero.
 */
#include "screenshot/translate_flow.h"

#include <chrono>
#include <cstdlib>

#include "common/exception_name.h"
#include "hover/line_filter.h"
#include "recognition/console.h"

namespace qv {

int _do_translate_ocr_then_text_impl(const TranslateFlowParts& parts, const Image& region_img, double ppi,
                                     const EmitFn& emit) {
  print_line("[截图翻译] 开始OCR+翻译流程");
  std::vector<OcrLine> items = parts.recognizer._ocr_with_engine(region_img);
  if (items.empty()) {
    print_line("[截图翻译-普通] OCR识别失败，无法翻译");
    return 0;
  }
  print_line("[截图翻译-普通] OCR识别" + std::to_string(items.size()) + "项");
  items = parts.recognizer._refine_word_positions(items);
  const std::vector<OcrLine> lines = filter_lines(items);
  if (lines.empty()) {
    print_line("[截图翻译-普通] 过滤后无有效行");
    return 0;
  }
  const size_t n = lines.size();
  print_line("[截图翻译-普通] 后处理+过滤后" + std::to_string(n) + "行");

  std::vector<std::string> texts;
  // One text is pushed for every kept line, even if trimming empties it, because results are
  // matched to lines by index below.
  for (const auto& l : lines) texts.push_back(trim_text(l.text));
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> translations = parts.translator._translate_line_batch(texts);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  print_line("[截图翻译-普通] 批量翻译耗时" + fixed(seconds, 2) + "s，" + std::to_string(n) + "行");

  int results = 0;
  for (size_t i = 0; i < n; ++i) {
    // A short reply is tolerated: with 5 lines and 3 translations, indexes 3 and 4 read as empty
    // and are skipped.
    const std::string translation = i < translations.size() ? translations[i] : "";
    if (translation.empty()) continue;
    const std::string display = parts.clean(translation);
    if (display.empty()) continue;
    const OcrLine& l = lines[i];
    const int w = l.right - l.left, h = l.bottom - l.top;
    emit(
        {display, l.left, l.top, w, h, fit_translation_font(parts.measure, display, w, h, parts.start_font_size, ppi)});
    ++results;
  }
  if (results == 0) print_line("[截图翻译] 所有行翻译结果为空！OCR识别了" + std::to_string(n) + "行但翻译全部失败");
  print_line("[截图翻译-普通] 翻译完成" + std::to_string(results) + "/" + std::to_string(n) + "行");
  return results;
}

int _do_translate_ocr_then_text(const TranslateFlowParts& parts, const Image& region_img, double ppi,
                                const EmitFn& emit) {
  // Results emitted before an exception stay with the receiver, although the count returned is
  // then 0.
  try {
    return _do_translate_ocr_then_text_impl(parts, region_img, ppi, emit);
  } catch (const std::exception& e) {
    print_line("[截图翻译] 严重错误: " + exception_type_name(e) + ": " + e.what());
    return 0;
  }
}

}  // namespace qv
