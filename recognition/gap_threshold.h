#pragma once
// The gap above which two neighbouring items of one visual line are separate labels.
#include <vector>

#include "recognition/layout_settings.h"
#include "recognition/ocr_line.h"

namespace qv {

// `gaps`: the line's gaps left to right (at least one, possibly negative); `line`: its items sorted by left;
// `avg_char_w`: its average character width. Tries natural clustering, word-width comparison, uniform spacing and
// a fixed fallback, in that order, and reports the strategy that decided on the console.
double calc_gap_threshold(const std::vector<int>& gaps, const std::vector<OcrLine>& line, double avg_char_w,
                          const LayoutSettings& settings);

}  // namespace qv
