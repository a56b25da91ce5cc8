#pragma once
// The smart range: a wider strip of the hover capture's rows is recognised and each line that touches the
// configured box is followed left and right for as long as its words continue at normal spacing. The strip is
// read in one OCR step: pieces of it lose the spaces and letters at their edges, and the engine needs no width
// limit.
#include <optional>
#include <vector>

#include "recognition/ocr_line.h"

namespace qv {

constexpr int kSmartWidening = 400;  // px re-captured on each side of the configured box

struct SmartRangeResult {
  std::vector<OcrLine> lines;  // in pixels of the hover capture; may lie outside it
  int smart_width = 0;         // from the leftmost to the rightmost extent of the followed lines
};

// Where the configured box lies in the strip and how the kept items move into the hover capture's pixels.
struct StripGeometry {
  int box_left;    // a: the configured box's first strip column
  int box_right;   // b: its end
  int height;      // Y: the strip's row count
  double reach;    // E: how far beyond the box a line may be followed
  int shift_x;     // strip to capture coordinates
  int shift_y;
};

// Steps after recognition: bands, anchor bands, following, collection and regrouping into phrases.
// None when no line touches the box.
std::optional<SmartRangeResult> analyse_strip(const std::vector<OcrLine>& items, const StripGeometry& geometry);

// The items of one line cut into phrases wherever a gap exceeds `gap_factor` average character widths.
std::vector<OcrLine> split_line_by_gaps(const std::vector<OcrLine>& line_items, double gap_factor = 2.0);

}  // namespace qv
