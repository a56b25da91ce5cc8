#include "hover/text_fit.h"

#include <algorithm>

#include "common/utf8.h"

namespace qv {

FittedText fit_text(const std::string& text, int max_width, int max_height, const TextMeasure& measure) {
  max_width = std::max(max_width, 1);
  max_height = std::max(max_height, 1);
  const ItemSize plain = measure(text, 0);
  if (plain.width <= max_width && plain.height <= max_height) return {text, 0, plain};
  const ItemSize wrapped = measure(text, max_width);
  // Wrapped, the width holds by itself (a box may report a pixel or two of its own beyond the wrap length).
  if (wrapped.height <= max_height) return {text, max_width, wrapped};
  // Longest start that fits, by halving: a few measurements even for a text of many thousand characters.
  const std::u32string chars = utf8::decode(text);
  size_t lo = 0, hi = chars.size();
  FittedText best{kEllipsis, max_width, measure(kEllipsis, max_width)};
  while (lo < hi) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    const std::string cut = utf8::encode(std::u32string_view(chars).substr(0, mid)) + kEllipsis;
    const ItemSize size = measure(cut, max_width);
    if (size.height <= max_height) {
      lo = mid;
      best = {cut, max_width, size};
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

ItemSize estimated_size(const std::string& text, int font_size, int wrap_width) {
  font_size = std::max(font_size, 1);
  const int n = std::max(int(utf8::length(text)), 1);
  const int per_line = wrap_width > 0 ? std::max(wrap_width / font_size, 1) : n;
  return {std::min(n, per_line) * font_size, (n + per_line - 1) / per_line * (font_size + 2)};
}

Rect work_area_for(const std::vector<Rect>& work_areas, const BoxRect& box, const Rect& fallback) {
  if (work_areas.empty()) return fallback;
  return work_areas[area_for(work_areas, Rect{box.left, box.top, box.right - box.left, box.bottom - box.top})];
}

}  // namespace qv
