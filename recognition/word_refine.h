#pragma once
// Cutting of multi-word items that look like a row of separate labels into one item per word.
#include <vector>

#include "recognition/layout_settings.h"
#include "recognition/ocr_line.h"

namespace qv {

// Items that read like running text (an ellipsis, a function word) stay whole, and so do menu entries; rows of
// equally short words and squeezed word pairs are cut, each word getting a box estimated from its share of the
// characters.
std::vector<OcrLine> refine_word_positions(const std::vector<OcrLine>& items, const LayoutSettings& settings);

}  // namespace qv
