#include "platform/tesseract/word_runs.h"

#include <algorithm>

namespace qv::platform {
namespace {

constexpr double kWordSpaceLineHeights = 0.8;
// Low lines alone are a rule or the edge of a descender read as text ("Debug _").
bool is_stray_mark(const LineWord& word) {
  return std::all_of(word.text.begin(), word.text.end(), [](char c) { return c == '_'; });
}

OcrItem to_item(const std::vector<LineWord>& run, double scale) {
  int left = run.front().left, top = run.front().top, right = run.front().right, bottom = run.front().bottom;
  std::string text;
  std::vector<size_t> gaps;
  double confidence = 0;
  for (const LineWord& w : run) {
    left = std::min(left, w.left);
    top = std::min(top, w.top);
    right = std::max(right, w.right);
    bottom = std::max(bottom, w.bottom);
    text += (text.empty() || !w.space_before ? "" : " ");
    for (size_t gap : w.joined_gaps) gaps.push_back(text.size() + gap);
    text += w.text;
    confidence += w.confidence;
  }
  const double l = left / scale, t = top / scale, r = right / scale, b = bottom / scale;
  return {{{l, t}, {r, t}, {r, b}, {l, b}}, text, confidence / static_cast<double>(run.size()), gaps};
}

}  // namespace

std::vector<OcrItem> word_runs(const std::vector<LineWord>& words, int line_height, double scale) {
  std::vector<OcrItem> items;
  std::vector<LineWord> run;
  for (const LineWord& word : words) {
    if (is_stray_mark(word)) continue;
    if (!run.empty() && word.left - run.back().right > kWordSpaceLineHeights * line_height) {
      items.push_back(to_item(run, scale));
      run.clear();
    }
    run.push_back(word);
  }
  if (!run.empty()) items.push_back(to_item(run, scale));
  return items;
}

}  // namespace qv::platform
