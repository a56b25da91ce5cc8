#pragma once
// The smart range: a wider strip of the hover capture's rows is recognised and each line that touches the
// configured box is followed left and right for as long as its words continue at normal spacing.
#include <opencv2/core.hpp>

#include <optional>
#include <vector>

#include "recognition/ocr_line.h"

namespace qv {

constexpr int kSmartWidening = 400;  // px re-captured on each side of the configured box

struct SmartRangeResult {
  std::vector<OcrLine> lines;  // in pixels of the hover capture; may lie outside it
  int smart_width = 0;         // from the leftmost to the rightmost extent of the followed lines
};

// A column range [start, end) of the strip.
struct Span {
  int start = 0;
  int end = 0;
  bool operator==(const Span&) const = default;
};

// Widest strip recognised in one engine call, for a strip `strip_height` pixels high.
int chunk_width_limit(int strip_height);

// The pieces of a strip wider than `limit` that are recognised one by one: the dark-column text regions, widened
// and merged. A region too wide for one call is cut, without overlap, only in a run of light columns near each
// nominal chunk boundary, so no word is cut; without such a run the rest of it stays whole. An RGB strip without
// dark columns has none.
std::vector<Span> plan_text_pieces(const cv::Mat& rgb, int limit);

// Drops every item that an earlier kept item of the same band covers for at least half its width: a text read
// twice, whole or in fragments.
std::vector<OcrLine> drop_covered_items(const std::vector<OcrLine>& items);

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
