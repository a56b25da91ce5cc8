/*
 * Filters recognised items by their share of CJK characters and turns the rest into interaction
 * lines.
 */
#include "screenshot/range_mark_lines.h"

#include <algorithm>

#include "common/utf8.h"
#include "hover/line_filter.h"

namespace qv {

std::vector<InteractLine> range_mark_lines(const std::vector<OcrLine>& items) {
  std::vector<InteractLine> lines;
  for (const auto& it : items) {
    const std::string text = trim_text(it.text);
    const std::u32string s = utf8::decode(text);
    // Counted in code points, not bytes: 3 CJK characters of 5 are kept, 4 of 5 are dropped.
    if (s.empty() || std::count_if(s.begin(), s.end(), utf8::is_cjk) > 0.6 * double(s.size())) continue;
    lines.push_back({text, it.left, it.top, it.right, it.bottom});
  }
  return lines;
}

}  // namespace qv
