#include "recognition/ocr_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/utf8.h"
#include "recognition/console.h"
#include "recognition/glyph_confusions.h"
#include "recognition/space_restore.h"
#include "recognition/sparse_lines.h"
#include "recognition/unicode_text.h"

namespace qv {
namespace {

constexpr double kMinConfidence = 0.3;
constexpr double kMinLetterShare = 0.2;
constexpr double kMaxCjkShare = 0.3;

// Converting a double outside the range of int is undefined behaviour, so corners are checked
// before the casts in filter_ocr_items.
bool representable(double v) {
  return std::isfinite(v) && std::abs(v) < static_cast<double>(std::numeric_limits<int>::max());
}

bool has_letters(const std::string& text) {
  const std::u32string s = utf8::decode(text);
  return s.size() >= 2 &&
         std::count_if(s.begin(), s.end(), is_ascii_letter) >= kMinLetterShare * static_cast<double>(s.size());
}

}  // namespace

bool is_mostly_chinese(const std::string& text) {
  const std::u32string s = utf8::decode(text);
  return std::count_if(s.begin(), s.end(), utf8::is_cjk) > kMaxCjkShare * static_cast<double>(s.size());
}

std::vector<OcrLine> filter_ocr_items(const std::vector<platform::OcrItem>& items) {
  std::vector<OcrLine> kept;
  for (const platform::OcrItem& item : items) {
    if (item.box.size() != 4 || !std::all_of(item.box.begin(), item.box.end(), [](const cv::Point2d& p) {
          return representable(p.x) && representable(p.y);
        }))
      continue;
    const std::string text = trim(restore_layout_spaces(item.text, item.joined_gaps));
    const double confidence = std::isnan(item.confidence) ? 0.0 : item.confidence;
    if (text.empty() || confidence < kMinConfidence) continue;
    double left = item.box[0].x, top = item.box[0].y, right = left, bottom = top;
    for (const cv::Point2d& p : item.box) {
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x);
      bottom = std::max(bottom, p.y);
    }
    OcrLine line{"", static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                 static_cast<int>(bottom)};
    line.text = correct_glyph_confusions(restore_ocr_spaces(text, line.right - line.left));
    if (!is_mostly_chinese(line.text)) kept.push_back(std::move(line));
  }
  return kept;
}

std::vector<OcrLine> drop_letterless_lines(std::vector<OcrLine> lines) {
  std::erase_if(lines, [](const OcrLine& line) { return !has_letters(line.text); });
  return lines;
}

std::vector<OcrLine> layout_ocr_items(const std::vector<platform::OcrItem>& items, const LayoutSettings& settings,
                                      size_t& kept) {
  const std::vector<OcrLine> lines = filter_ocr_items(items);
  kept = lines.size();
  return drop_letterless_lines(split_sparse_lines(lines, settings));
}

double total_seconds(const std::vector<double>& timings) {
  double total = 0;
  for (double t : timings) {
    // One NaN or infinity would otherwise spoil the whole sum.
    if (std::isfinite(t)) total += t;
  }
  return total;
}

std::vector<OcrLine> ocr_with_engine(platform::OcrEngine* engine, const Image& region_img,
                                     const LayoutSettings& settings) {
  if (!engine || region_img.empty()) return {};
  try {
    const platform::OcrOutput output = engine->recognize(rgb_to_bgr(region_img));
    if (output.items.empty()) return {};
    size_t kept = 0;
    std::vector<OcrLine> lines = layout_ocr_items(output.items, settings, kept);
    print_line("[OCR] 识别" + std::to_string(kept) + "项 → 拆分后" + std::to_string(lines.size()) +
               "项, 耗时" + fixed(total_seconds(output.timings), 2) + "s");
    return lines;
  } catch (const std::exception& e) {
    print_line(std::string("[OCR] 识别失败: ") + e.what());
  } catch (...) {
    print_line("[OCR] 识别失败: 未知错误");
  }
  return {};
}

}  // namespace qv
