#pragma once
// The hover job works on the OCR step's items directly.
#include "recognition/ocr_line.h"

namespace qv {

using LineBox = OcrLine;

}  // namespace qv
