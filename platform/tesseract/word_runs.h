#pragma once
// Cuts an engine text line into runs of words that stand a word space apart.
#include <string>
#include <vector>

#include "platform/ocr_engine.h"

namespace qv::platform {

struct LineWord {
  std::string text;
  int left, top, right, bottom;  // pixels of the recognised (scaled) picture
  double confidence;             // 0 to 1
  bool space_before;             // the engine sets it apart from the word before (not between ideographs)
  std::vector<size_t> joined_gaps = {};  // byte offsets into `text`, as in OcrItem
};

// Tesseract keeps labels of a row up to about a text height apart in one line ("View  Project" of a menu bar, a
// check box and its label). A gap wider than 0.8 line heights is more than a word space, also in a fixed-width font:
// the line is cut there. Each run becomes an item with the union of its word boxes divided by `scale`, its words
// joined as the engine spaced them (single spaces), their joined gaps moved along, and their mean confidence. A word
// of low lines alone ("_") is left out: a rule or the edge of a descender.
std::vector<OcrItem> word_runs(const std::vector<LineWord>& words, int line_height, double scale);

}  // namespace qv::platform
