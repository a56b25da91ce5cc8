#pragma once
// Which recognised items of a range-mark region get a mark: a non-empty text that is at most 60 % CJK ideographs.
#include <vector>

#include "hover/interact_layer_model.h"
#include "recognition/ocr_line.h"

namespace qv {

// One line per kept item: its trimmed text and box.
std::vector<InteractLine> range_mark_lines(const std::vector<OcrLine>& items);

}  // namespace qv
