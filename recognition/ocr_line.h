#pragma once
// One recognised text item: a line, a cluster of words or a single word, in pixels of the recognised image.
#include <string>

namespace qv {

struct OcrLine {
  std::string text;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const OcrLine&) const = default;
};

}  // namespace qv
