#include "platform/tesseract/text_bands.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qv::platform {
namespace {

constexpr int kInkLevel = 160;     // darker than this is ink (anti-aliased edges included)
constexpr int kMarkLevel = 215;    // a row with anything darker is not blank: grey and disabled text are lighter ink
constexpr int kMinGap = 2;         // blank rows a cut needs
constexpr int kMinLineHeight = 6;  // shorter ink runs are parts of a line (i dots, strokes of 二, underlines)
constexpr int kLargeGlyph = 16;    // median glyph height from which the LSTM reads the text without an upscale
constexpr double kUpscale = 2.0;

struct Run {
  int top = 0;
  int bottom = 0;  // one past
  double ink = 0;
};

std::vector<Run> ink_runs(const cv::Mat& ink) {
  std::vector<Run> runs;
  for (int y = 0; y < ink.rows; ++y) {
    const int n = cv::countNonZero(ink.row(y));
    if (!n) continue;
    if (!runs.empty() && y - runs.back().bottom < kMinGap) {
      runs.back().bottom = y + 1;
      runs.back().ink += n;
    } else {
      runs.push_back({y, y + 1, static_cast<double>(n)});
    }
  }
  return runs;
}

// Joins every run too short to be a line to the neighbour across the smaller gap, until all are lines.
void join_line_parts(std::vector<Run>& runs) {
  for (size_t i = 0; runs.size() > 1 && i < runs.size();) {
    if (runs[i].bottom - runs[i].top >= kMinLineHeight) {
      ++i;
      continue;
    }
    const int above = i > 0 ? runs[i].top - runs[i - 1].bottom : INT32_MAX;
    const int below = i + 1 < runs.size() ? runs[i + 1].top - runs[i].bottom : INT32_MAX;
    const size_t into = above <= below ? i - 1 : i + 1;
    runs[into].top = std::min(runs[into].top, runs[i].top);
    runs[into].bottom = std::max(runs[into].bottom, runs[i].bottom);
    runs[into].ink += runs[i].ink;
    runs.erase(runs.begin() + static_cast<long>(i));
    i = std::min(i, into);  // the joined run may still be short
  }
}

// Indices of the runs after which a band ends (the last run excluded), chosen so each band holds about
// total / count of the ink.
std::vector<size_t> band_ends(const std::vector<Run>& runs, int count) {
  double total = 0;
  for (const Run& r : runs) total += r.ink;
  std::vector<double> upto;
  double sum = 0;
  for (const Run& r : runs) upto.push_back(sum += r.ink);
  std::vector<size_t> ends;
  for (int k = 1; k < count; ++k) {
    const double ideal = total * k / count;
    size_t best = runs.size();
    for (size_t j = ends.empty() ? 0 : ends.back() + 1; j + 1 < runs.size(); ++j) {
      if (best == runs.size() || std::abs(upto[j] - ideal) < std::abs(upto[best] - ideal)) best = j;
    }
    if (best < runs.size() && (ends.empty() || best > ends.back())) ends.push_back(best);
  }
  return ends;
}

double band_scale(const cv::Mat& ink) {
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8);
  std::vector<int> heights;
  for (int i = 1; i < n; ++i) heights.push_back(stats.at<int>(i, cv::CC_STAT_HEIGHT));
  if (heights.empty()) return kUpscale;
  std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
  return heights[heights.size() / 2] >= kLargeGlyph ? 1.0 : kUpscale;
}

}  // namespace

std::vector<TextBand> plan_text_bands(const cv::Mat& grey, int count) {
  if (grey.empty()) return {};
  const cv::Mat ink = grey < kInkLevel;
  std::vector<Run> runs = ink_runs(grey < kMarkLevel);
  join_line_parts(runs);
  std::vector<int> cuts{0};
  for (size_t end : band_ends(runs, std::max(count, 1))) cuts.push_back((runs[end].bottom + runs[end + 1].top) / 2);
  cuts.push_back(grey.rows);
  std::vector<TextBand> bands;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const cv::Range rows(cuts[i], cuts[i + 1]);
    bands.push_back({rows.start, rows.end, band_scale(ink.rowRange(rows))});
  }
  return bands;
}

}  // namespace qv::platform
