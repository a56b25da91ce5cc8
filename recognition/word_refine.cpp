#include "recognition/word_refine.h"

#include <algorithm>

#include "common/utf8.h"
#include "recognition/unicode_text.h"
#include "recognition/word_tables.h"

namespace qv {
namespace {

constexpr double kLetterWidthPerHeight = 0.55;  // expected glyph width of a letter, relative to the box height
constexpr int kMinWordPxPerChar = 6;

// A digit or punctuation mark fails the test, so "Page 2" never counts as a squeezed pair.
bool all_letters(const std::string& word) {
  const std::u32string s = utf8::decode(word);
  return std::all_of(s.begin(), s.end(), is_letter);
}

bool reads_as_running_text(const std::string& text, const std::vector<std::string>& words, const LayoutSettings& s) {
  if (s.enable_ellipsis_check && (text.ends_with("...") || text.ends_with("…"))) return true;
  // A line mixing Chinese and English is a sentence: cut into words, its Chinese ones would be filtered away.
  const std::u32string chars = utf8::decode(text);
  if (std::any_of(chars.begin(), chars.end(), utf8::is_cjk)) return true;
  // One function word anywhere is enough, and this test comes before the menu test: "Save As"
  // stays whole because of "as", although "save" is a menu word.
  return s.enable_function_words && std::any_of(words.begin(), words.end(), [](const std::string& w) {
           return function_words().count(clean_word(w)) > 0;
         });
}

// Three or more words of nearly equal, short length: a row of labels.
bool is_short_word_row(const std::string& text, const std::vector<std::string>& words, const LayoutSettings& s) {
  if (words.size() < 3 || text.find(':') != std::string::npos) return false;
  size_t total = 0, shortest = SIZE_MAX, longest = 0;
  for (const std::string& w : words) {
    const size_t n = utf8::length(w);
    total += n;
    shortest = std::min(shortest, n);
    longest = std::max(longest, n);
  }
  // "Cut Copy Paste" has lengths 3, 4 and 5, so the mean is 4 and the length ratio 5 / 3, about
  // 1.67. Both values must be within their limits.
  return static_cast<double>(total) / words.size() <= s.avg_word_len_max &&
         static_cast<double>(longest) / shortest <= s.length_ratio_max;
}

// Two words in a box much narrower than their letters need: two labels read as one item.
bool is_squeezed_pair(const OcrLine& item, const std::string& text, const std::vector<std::string>& words,
                      const LayoutSettings& s) {
  if (words.size() != 2 || text.find(':') != std::string::npos) return false;
  if (!all_letters(words[0]) || !all_letters(words[1])) return false;
  const double letters = static_cast<double>(utf8::length(words[0]) + utf8::length(words[1]));
  const int height = item.bottom - item.top;
  // "File Edit" has 8 letters; at a height of 20 px they need 8 * 0.55 * 20 = 88 px, so a box 66
  // px wide gives 0.75. The space is not counted. A height of zero yields 1.0 instead of a
  // division by zero.
  const double ratio =
      height == 0 ? 1.0 : (item.right - item.left) / (letters * kLetterWidthPerHeight * height);
  return ratio <= s.two_word_width_ratio;
}

void cut_into_words(const OcrLine& item, const std::vector<std::string>& words, const LayoutSettings& s,
                    std::vector<OcrLine>& out) {
  std::vector<size_t> lengths;
  size_t n = 0;
  for (const std::string& w : words) n += lengths.emplace_back(utf8::length(w));
  const double spaces = static_cast<double>(words.size() - 1);
  const double mean_length = static_cast<double>(n) / words.size();
  // The ratio is the width of a space in character widths, chosen by mean word length: up to 4, up
  // to 6, or longer.
  const double ratio = mean_length <= 4 ? s.space_ratio_menu : mean_length <= 6 ? s.space_ratio_label
                                                                                : s.space_ratio_normal;
  // For "File Edit View" in a 140 px box and a space ratio of 1, this is 140 / (12 + 2) = 10 px;
  // the words then cover 0 to 40, 50 to 90 and 100 to 140.
  const double char_w = (item.right - item.left) / (n + spaces * ratio);
  // The offset stays fractional and is truncated only for each box edge, so rounding errors do not
  // add up along the row.
  double x = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const int len = static_cast<int>(lengths[i]);
    const int left = item.left + static_cast<int>(x);
    int right = item.left + static_cast<int>(x + len * char_w);
    // Widening moves only the right edge, and the push below caps it at the item's own right edge.
    // The next word still starts at its estimated place.
    if (right - left < kMinWordPxPerChar * len) right = left + kMinWordPxPerChar * len;
    out.push_back({words[i], left, item.top, std::min(right, item.right), item.bottom});
    x += len * char_w;
    if (i + 1 < words.size()) x += char_w * ratio;
  }
}

}  // namespace

std::vector<OcrLine> refine_word_positions(const std::vector<OcrLine>& items, const LayoutSettings& settings) {
  std::vector<OcrLine> out;
  for (const OcrLine& item : items) {
    const std::string text = trim(item.text);
    const std::vector<std::string> words = split_words(text);
    // No menu-word rule here: the engine's items hold only words a word space apart, so menu words in one item
    // are one entry ("New Window", "Open Recent Project"); labels of a menu bar arrive as items of their own.
    const bool cut = words.size() > 1 && !reads_as_running_text(text, words, settings) &&
                     (is_short_word_row(text, words, settings) || is_squeezed_pair(item, text, words, settings));
    if (cut && item.right - item.left > 0) {
      cut_into_words(item, words, settings, out);
    } else {
      out.push_back(item);
    }
  }
  return out;
}

}  // namespace qv
