#include "platform/tesseract/layout_gaps.h"

#include <algorithm>

namespace qv::platform {

std::vector<size_t> joined_gaps(const std::vector<Glyph>& glyphs, int word_top, int word_bottom,
                                const std::vector<LayoutGap>& gaps) {
  std::vector<size_t> offsets;
  const int row2 = word_top + word_bottom;  // twice the middle row; middles are compared doubled
  size_t offset = 0;
  for (size_t i = 1; i < glyphs.size(); ++i) {
    offset += glyphs[i - 1].text.size();
    const int before2 = glyphs[i - 1].left + glyphs[i - 1].right, after2 = glyphs[i].left + glyphs[i].right;
    const bool parted = std::any_of(gaps.begin(), gaps.end(), [&](const LayoutGap& g) {
      const int gap2 = g.left + g.right;
      return 2 * g.top <= row2 && row2 <= 2 * g.bottom && before2 < gap2 && gap2 < after2;
    });
    if (parted) offsets.push_back(offset);
  }
  return offsets;
}

}  // namespace qv::platform
