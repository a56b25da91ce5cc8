#pragma once
// Grouping of OCR items into visual lines, and of each line into clusters cut at the gaps that are large for it.
#include <vector>

#include "recognition/layout_settings.h"
#include "recognition/ocr_line.h"

namespace qv {

// Menu and toolbar rows pass item by item; other lines are joined into clusters at small gaps and cut at large
// ones. The input is not changed; clusters and items of fewer than 2 characters are dropped.
std::vector<OcrLine> split_sparse_lines(const std::vector<OcrLine>& items, const LayoutSettings& settings);

}  // namespace qv
