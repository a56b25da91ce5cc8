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

// Gaps measured against the text height, whatever the other gaps of the picture: a word space is narrower than
// 0.6 heights, and two spaces of a fixed-width font (a justified man page) narrower than 1.5 heights of the
// line's tallest item.
constexpr double kWordSpaceHeights = 0.6;
constexpr double kDoubledSpaceHeights = 1.5;
constexpr size_t kLongestMark = 3;  // characters of a check box, radio button or cursor read as symbols ("[_]")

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
  if (!count.is_menu_row()) return false;
  for (const OcrLine& item : line) {
    if (!trim(item.text).empty()) out.push_back(item);
  }
  print_line("[间距分析] 菜单词检测: " + list_text(texts) + " → 逐词拆分 (菜单词" + std::to_string(count.menu) + "/" +
             std::to_string(count.words) + "=" + percent(count.share()) + ")");
  return true;
}

int height(const OcrLine& item) { return item.bottom - item.top; }

// `item` continues `merged` to its right.
void append(OcrLine& merged, const OcrLine& item) {
  const std::string text = trim(item.text);
  if (!text.empty()) merged.text += (merged.text.empty() ? "" : " ") + text;
  merged.right = item.right;
  merged.top = std::min(merged.top, item.top);
  merged.bottom = std::max(merged.bottom, item.bottom);
}

void emit_cluster(const Line& cluster, std::vector<OcrLine>& out) {
  if (cluster.size() == 1) {
    if (utf8::length(trim(cluster.front().text)) >= 2) out.push_back(cluster.front());
    return;
  }
  OcrLine merged{"", cluster.front().left, cluster.front().top, cluster.front().right, cluster.front().bottom};
  for (const OcrLine& item : cluster) append(merged, item);
  if (utf8::length(merged.text) >= 2) out.push_back(std::move(merged));
}

// Items of a line, left to right, apart by no more than a word space at their height are one text ("New" and
// "Window" of a menu item): joined before any rule could keep them apart.
Line join_word_spaced(const Line& line) {
  Line out;
  for (const OcrLine& item : line) {
    if (!out.empty() &&
        item.left - out.back().right <= kWordSpaceHeights * std::max(height(out.back()), height(item))) {
      OcrLine& last = out.back();
      last.text = trim(last.text);
      append(last, item);
    } else {
      out.push_back(item);
    }
  }
  return out;
}

// Up to three characters without a letter or digit: a check box, radio button or the text cursor read as symbols.
bool is_mark(const std::string& text) {
  const std::u32string s = utf8::decode(trim(text));
  return !s.empty() && s.size() <= kLongestMark &&
         std::none_of(s.begin(), s.end(), [](char32_t c) { return is_letter(c) || is_decimal_digit(c); });
}

// A mark at the start of a line, apart from the text after it by more than a word space, is not text. Within one
// engine item the gap is not known: a mark word before others is left out too.
void drop_leading_mark(Line& line) {
  if (line.size() >= 2 && is_mark(line[0].text) &&
      line[1].left - line[0].right > kWordSpaceHeights * std::max(height(line[0]), height(line[1]))) {
    line.erase(line.begin());
    return;
  }
  OcrLine& first = line.front();
  const std::vector<std::string> words = split_words(first.text);
  if (words.size() < 2 || !is_mark(words[0])) return;
  const std::string text = trim(first.text);
  const size_t space = text.find(' ');
  if (space == std::string::npos) return;  // words apart by other white space
  const size_t rest = text.find_first_not_of(' ', space);
  // The mark's share of the characters is its share of the box.
  std::string kept = text.substr(rest);
  const double cut = 1.0 - static_cast<double>(utf8::length(kept)) / utf8::length(text);
  first.left += static_cast<int>(cut * (first.right - first.left));
  first.text = std::move(kept);
}

bool reads_as_running_text(const Line& line) {
  return std::any_of(line.begin(), line.end(), [](const OcrLine& item) {
    const std::vector<std::string> words = split_words(item.text);
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& w) { return function_words().count(clean_word(w)) > 0; });
  });
}

void split_line(Line line, const LayoutSettings& settings, std::vector<OcrLine>& out) {
  sort_by_left(line);
  drop_leading_mark(line);
  line = join_word_spaced(line);
  if (line.size() == 1) {
    out.push_back(std::move(line.front()));
    return;
  }
  if (settings.enable_menu_words && emit_menu_line(line, out)) return;
  double width_sum = 0, length_sum = 0;
  int tallest = 0;
  for (const OcrLine& item : line) {
    width_sum += item.right - item.left;
    length_sum += std::max<size_t>(utf8::length(item.text), 1);
    tallest = std::max(tallest, height(item));
  }
  std::vector<int> gaps;
  for (size_t i = 1; i < line.size(); ++i) gaps.push_back(line[i].left - line[i - 1].right);
  const double found = calc_gap_threshold(gaps, line, width_sum / length_sum, settings);
  // Running text spaced out to a justified line keeps its doubled spaces; rows of labels hold no function words.
  const double threshold = reads_as_running_text(line) ? std::max(found, kDoubledSpaceHeights * tallest) : found;
  Line cluster{line.front()};
  for (size_t i = 1; i < line.size(); ++i) {
    if (gaps[i - 1] >= threshold) {
      emit_cluster(cluster, out);
      cluster.clear();
    }
    cluster.push_back(line[i]);
  }
  emit_cluster(cluster, out);
}

}  // namespace

std::vector<OcrLine> split_sparse_lines(const std::vector<OcrLine>& items, const LayoutSettings& settings) {
  std::vector<OcrLine> out;
  for (Line& line : group_lines(items, settings.line_group_ratio)) split_line(std::move(line), settings, out);
  return out;
}

}  // namespace qv
