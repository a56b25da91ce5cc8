#include "recognition/recognizer.h"

#include <algorithm>

#include "platform/screen_grabber.h"
#include "recognition/console.h"
#include "recognition/dp_word_split.h"
#include "recognition/ocr_step.h"
#include "recognition/space_restore.h"
#include "recognition/word_refine.h"

namespace qv {
namespace {

// Failure to create an engine is printed and the null pointer passed on, so the Recognizer still
// exists and its OCR calls return empty lists.
std::shared_ptr<platform::OcrEngine> create_shared_engine() {
  std::string error;
  auto engine = platform::create_ocr_pool(error);
  if (engine) {
    print_line("[截图翻译] OCR引擎已就绪: " + engine->name() + " (" + engine->runtime() + ")");
  } else {
    print_line("[截图翻译] OCR引擎初始化失败: " + error);
  }
  return engine;
}

}  // namespace

Recognizer::Recognizer(Config& config) : Recognizer(config, create_shared_engine()) {}

Recognizer::Recognizer(Config& config, std::shared_ptr<platform::OcrEngine> engine)
    : _config(config), _engine(std::move(engine)) {}

std::vector<OcrLine> Recognizer::_ocr_with_engine(const Image& region_img) const {
  return ocr_with_engine(_engine.get(), region_img, read_layout_settings(_config));
}

std::string Recognizer::_restore_ocr_spaces(std::string_view text, int box_width) {
  return restore_ocr_spaces(text, box_width);
}

std::vector<std::string> Recognizer::_dp_word_split(std::string_view text) { return dp_word_split(text); }

std::vector<OcrLine> Recognizer::_refine_word_positions(const std::vector<OcrLine>& items) const {
  return refine_word_positions(items, read_layout_settings(_config));
}

std::vector<OcrLine> Recognizer::_split_line_by_gaps(const std::vector<OcrLine>& line_items, double gap_factor) {
  return split_line_by_gaps(line_items, gap_factor);
}

std::optional<SmartRangeResult> Recognizer::_smart_range_ocr(const Image& img, int scr_left, int scr_top,
                                                             int orig_range_left, int orig_range_right) const {
  try {
    const int box_width = orig_range_right - orig_range_left;
    // A grabber of its own for this one grab: this runs on the hover worker, beside the capture's grabber.
    const auto grabber = platform::open_screen_grabber();
    const Rect screen = grabber->virtual_screen();
    const int y0 = std::max(scr_top, screen.top), y1 = std::min(scr_top + img.height(), screen.bottom());
    const int box_left = scr_left + orig_range_left, box_right = scr_left + orig_range_right;
    const int x0 = std::max(screen.left, box_left - kSmartWidening);
    const int x1 = std::min(screen.right(), box_right + kSmartWidening);
    const Image strip = bgrx_to_rgb(grabber->grab({x0, y0, x1 - x0, y1 - y0}));
    grabber->close();

    const StripGeometry geometry{box_left - x0, box_right - x0, y1 - y0, 2.0 * box_width, x0 - scr_left,
                                 y0 - scr_top};
    auto result = analyse_strip(_ocr_with_engine(strip), geometry);
    if (result) {
      print_line("[智能范围] 原宽" + std::to_string(box_width) + "px→智能宽" + std::to_string(result->smart_width) +
                 "px, " + std::to_string(result->lines.size()) + "行, 最大扩展" + fixed(geometry.reach, 0) + "px");
    }
    return result;
  } catch (const std::exception& e) {
    print_line(std::string("[智能范围] 异常: ") + e.what());
  } catch (...) {
    print_line("[智能范围] 异常: 未知错误");
  }
  return std::nullopt;
}

}  // namespace qv
