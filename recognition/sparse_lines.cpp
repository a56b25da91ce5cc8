/*
 * Turns loose OCR items into text clusters. Items are first grouped into visual lines by their top
 * edges; a line of menu words then passes item by item, and another line is cut where a gap
 * reaches the threshold computed for that line. The steps append to one shared output vector, so
 * results come out line by line and, within a line, from left to right. Gaps are measured only
 * after sorting by left edge, because grouping leaves a line ordered by top.
 */
#include "recognition/sparse_lines.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "recognition/console.h"
#include "recognition/gap_threshold.h"
#include "recognition/unicode_text.h"
#include "recognition/word_tables.h"

namespace qv {
namespace {

using Line = std::vector<OcrLine>;

// Each item joins the first line whose first item starts at nearly the same height.
std::vector<Line> group_lines(std::vector<OcrLine> items, double ratio) {
  // Sorting by top makes the first item of each line its highest one. It stays the reference, so
  // later items cannot drag the line downwards step by step.
  std::stable_sort(items.begin(), items.end(), [](const OcrLine& a, const OcrLine& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  std::vector<Line> lines;
  for (OcrLine& item : items) {
    auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
      const OcrLine& first = l.front();
      // With a ratio of 0.5 and a first item 20 px high, a top 9 px lower joins and one 10 px
      // lower does not. The 5 px floor keeps very low boxes from splitting over small offsets.
      return std::abs(item.top - first.top) < std::max(ratio * (first.bottom - first.top), 5.0);
    });
    if (line == lines.end()) {
      lines.push_back({std::move(item)});
    } else {
      line->push_back(std::move(item));
    }
  }
  return lines;
}

void sort_by_left(Line& line) {
  std::stable_sort(line.begin(), line.end(), [](const OcrLine& a, const OcrLine& b) { return a.left < b.left; });
}

// A line of menu or toolbar labels keeps every item apart, whatever the gaps.
bool emit_menu_line(const Line& line, std::vector<OcrLine>& out) {
  std::vector<std::string> words, texts;
  for (const OcrLine& item : line) {
    for (std::string& word : split_words(item.text)) words.push_back(std::move(word));
    texts.push_back(item.text);
  }
  const MenuWordCount count = count_menu_words(words);
  // Nothing has been written to `out` yet, so split_line can carry on with the gap analysis.
  if (!count.is_menu_row()) return false;
  // Left to right: labels whose tops differ by a pixel joined the line out of reading order.
  Line by_left = line;
  sort_by_left(by_left);
  for (const OcrLine& item : by_left) {
    if (!trim(item.text).empty()) out.push_back(item);
  }
  print_line("[间距分析] 菜单词检测: " + list_text(texts) + " → 逐词拆分 (菜单词" + std::to_string(count.menu) + "/" +
             std::to_string(count.words) + "=" + percent(count.share()) + ")");
  return true;
}

void emit_cluster(const Line& cluster, std::vector<OcrLine>& out) {
  if (cluster.size() == 1) {
    if (utf8::length(trim(cluster.front().text)) >= 2) out.push_back(cluster.front());
    return;
  }
  OcrLine merged{"", cluster.front().left, cluster.front().top, cluster.back().right, cluster.front().bottom};
  for (const OcrLine& item : cluster) {
    const std::string text = trim(item.text);
    if (!text.empty()) merged.text += (merged.text.empty() ? "" : " ") + text;
    merged.top = std::min(merged.top, item.top);
    merged.bottom = std::max(merged.bottom, item.bottom);
  }
  // The length is checked after joining: "A" and "B" in one cluster give "A B" and stay, while
  // either one alone in its cluster is dropped above.
  if (utf8::length(merged.text) >= 2) out.push_back(std::move(merged));
}

void split_line(Line line, const LayoutSettings& settings, std::vector<OcrLine>& out) {
  if (line.size() == 1) {
    out.push_back(std::move(line.front()));
    return;
  }
  if (settings.enable_menu_words && emit_menu_line(line, out)) return;
  sort_by_left(line);
  double width_sum = 0, length_sum = 0;
  for (const OcrLine& item : line) {
    width_sum += item.right - item.left;
    // An empty text counts as one character, which keeps the divisor of the average width above
    // zero. "File" at 40 px and "Format" at 60 px give 100 / 10 = 10 px per character.
    length_sum += std::max<size_t>(utf8::length(item.text), 1);
  }
  std::vector<int> gaps;
  // gaps[i - 1] is the space before line[i]; it is negative where two boxes overlap.
  for (size_t i = 1; i < line.size(); ++i) gaps.push_back(line[i].left - line[i - 1].right);
  const double threshold = calc_gap_threshold(gaps, line, width_sum / length_sum, settings);
  Line cluster{line.front()};
  for (size_t i = 1; i < line.size(); ++i) {
    if (gaps[i - 1] >= threshold) {
      emit_cluster(cluster, out);
      cluster.clear();
    }
    cluster.push_back(line[i]);
  }
  // The loop emits a cluster only when the next one begins, so the last is still pending here.
  emit_cluster(cluster, out);
}

}  // namespace

std::vector<OcrLine> split_sparse_lines(const std::vector<OcrLine>& items, const LayoutSettings& settings) {
  std::vector<OcrLine> out;
  for (Line& line : group_lines(items, settings.line_group_ratio)) split_line(std::move(line), settings, out);
  return out;
}

}  // namespace qv
