#pragma once
// One recognised text item in pixels of the hover capture; the same fields, in the same order, as the OCR step's line.
#include <string>

namespace qv {

struct LineBox {
  std::string text;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

}  // namespace qv
