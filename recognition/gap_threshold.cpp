/*
 * Derives the gap width that separates labels on one visual line. calc_gap_threshold tries three
 * strategies in turn; each returns an empty optional when its evidence is too weak, and the first
 * value found wins. If all decline, or there are no gaps, a multiple of the average character
 * width is used. The strategies share a floor, avg_char_w times safety_floor_ratio, below which
 * their thresholds cannot fall.
 */
#include "recognition/gap_threshold.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "recognition/console.h"

namespace qv {
namespace {

const std::string kTag = "[间距分析] ";

// Strategy 1: the largest relative jump between the sorted gaps separates word gaps from label gaps. Touching or
// overlapping boxes (gaps of 0 or less) say nothing about word spacing: a jump from one would cut running text.
std::optional<double> natural_clustering(const std::vector<int>& gaps, double a, const LayoutSettings& s) {
  std::vector<int> g;
  std::copy_if(gaps.begin(), gaps.end(), std::back_inserter(g), [](int gap) { return gap > 0; });
  // A jump needs two positive gaps; with fewer, the next strategy decides.
  if (g.size() < 2) return std::nullopt;
  std::sort(g.begin(), g.end());
  size_t best = 0;
  double best_jump = 0.0;
  for (size_t i = 0; i + 1 < g.size(); ++i) {
    // The filter above keeps this divisor above zero. Gaps 4, 5, 30 give jumps 0.25 and 5.0, so
    // the cut falls between 5 and 30 at 17.5, unless the floor is higher.
    const double jump = static_cast<double>(g[i + 1] - g[i]) / g[i];
    // The strict comparison keeps the first of equal jumps, which is the one between the smaller
    // gaps.
    if (i == 0 || jump > best_jump) {
      best = i;
      best_jump = jump;
    }
  }
  if (!(best_jump > s.jump_threshold)) return std::nullopt;
  const double threshold = std::max((g[best] + g[best + 1]) / 2.0, a * s.safety_floor_ratio);
  print_line(kTag + "自然聚类: gaps=" + list_text(g) + ", 跳变@" + std::to_string(best) + "(" +
             std::to_string(g[best]) + "→" + std::to_string(g[best + 1]) + "), 阈值=" + fixed(threshold, 1));
  return threshold;
}

// Strategy 2: a gap wider than a word stands between labels.
std::optional<double> word_width_comparison(const std::vector<int>& gaps, const std::vector<OcrLine>& line, double a,
                                            const LayoutSettings& s) {
  // Gap i lies between items i and i + 1; the loop below reads widths[i + 1] and relies on this
  // count.
  if (line.size() != gaps.size() + 1) return std::nullopt;
  std::vector<int> widths;
  for (const OcrLine& item : line) widths.push_back(item.right - item.left);
  std::vector<int> sorted_widths = widths;
  std::sort(sorted_widths.begin(), sorted_widths.end());
  const int median = sorted_widths[sorted_widths.size() / 2];
  const int max_gap = *std::max_element(gaps.begin(), gaps.end());
  const double char_limit = a * s.char_width_ratio;
  // A cheap test on the whole line first: the widest gap must beat both the median word and the
  // character limit before single gaps are examined.
  if (!(max_gap > median * s.word_width_ratio && max_gap > char_limit)) return std::nullopt;
  std::vector<int> large;
  for (size_t i = 0; i < gaps.size(); ++i) {
    // Measured against the narrower neighbour, so a short word beside a long one can still be cut
    // off.
    const int narrower = std::min(widths[i], widths[i + 1]);
    if (gaps[i] > narrower * s.word_width_ratio && gaps[i] > char_limit) large.push_back(gaps[i]);
  }
  if (large.empty()) return std::nullopt;
  // The factor 0.8 puts the threshold below the smallest large gap, so that gap itself counts as a
  // separation: large gaps 50 and 80 give 40, if the floor is lower.
  const double threshold =
      std::max(0.8 * *std::min_element(large.begin(), large.end()), a * s.safety_floor_ratio);
  print_line(kTag + "词宽比较: max_gap=" + std::to_string(max_gap) + ", median_word_w=" + std::to_string(median) +
             ", large_gaps=" + list_text(large) + ", 阈值=" + fixed(threshold, 1));
  return threshold;
}

// Strategy 3: evenly and widely spaced items (a toolbar) are all separate.
std::optional<double> uniform_spacing(const std::vector<int>& gaps, double a, const LayoutSettings& s) {
  const int min_gap = *std::min_element(gaps.begin(), gaps.end());
  if (!(min_gap > a * s.uniform_gap_ratio && min_gap >= s.uniform_min_px)) return std::nullopt;
  // Kept just under the smallest gap so that every gap of the line exceeds it, unless the floor
  // lifts it.
  const double threshold = std::max(0.9 * min_gap, a * s.safety_floor_ratio);
  print_line(kTag + "均匀间隔行: min_gap=" + std::to_string(min_gap) + ", avg_char_w=" + fixed(a, 1) +
             ", 阈值=" + fixed(threshold, 1));
  return threshold;
}

}  // namespace

double calc_gap_threshold(const std::vector<int>& gaps, const std::vector<OcrLine>& line, double avg_char_w,
                          const LayoutSettings& settings) {
  // The strategies take the minimum or maximum of the gaps, which an empty list does not have.
  if (!gaps.empty()) {
    if (auto t = natural_clustering(gaps, avg_char_w, settings)) return *t;
    if (auto t = word_width_comparison(gaps, line, avg_char_w, settings)) return *t;
    if (auto t = uniform_spacing(gaps, avg_char_w, settings)) return *t;
  }
  const double threshold = avg_char_w * settings.sparse_gap_ratio;
  print_line(kTag + "传统回退: avg_char_w=" + fixed(avg_char_w, 1) + ", ratio=" + fixed(settings.sparse_gap_ratio, 1) +
             ", 阈值=" + fixed(threshold, 1));
  return threshold;
}

}  // namespace qv
