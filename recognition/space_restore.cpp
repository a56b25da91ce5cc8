#include "recognition/space_restore.h"

#include <algorithm>
#include <vector>

#include "common/utf8.h"
#include "recognition/dp_word_split.h"
#include "recognition/english_words.h"
#include "recognition/unicode_text.h"

namespace qv {
namespace {

constexpr int kMinSplitCharWidth = 9;  // px per character; narrower glyphs are more likely one squeezed word
constexpr size_t kShortNameLength = 5;  // letters and digits of a name such as "Win10"
constexpr size_t kMinSplitWordLength = 3;  // shorter pieces of a division are mostly pieces of one real word

using Pair = bool (*)(char32_t, char32_t);

// Inserts a space between every neighbouring pair that `between` accepts.
std::u32string space_pairs(const std::u32string& s, Pair between) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (i + 1 < s.size() && between(s[i], s[i + 1])) out += U' ';
  }
  return out;
}

// A run of capitals followed by a capital and a small letter: space before that last capital ("HTMLFile").
std::u32string space_acronyms(const std::u32string& s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    if (!is_ascii_upper(s[i])) {
      out += s[i++];
      continue;
    }
    size_t end = i;
    while (end < s.size() && is_ascii_upper(s[end])) ++end;
    out.append(s, i, end - i);
    if (end - i >= 2 && end < s.size() && is_ascii_lower(s[end])) out.insert(out.size() - 1, 1, U' ');
    i = end;
  }
  return out;
}

std::u32string apply_boundary_rules(const std::u32string& part) {
  std::u32string s = space_pairs(part, [](char32_t a, char32_t b) { return is_ascii_lower(a) && is_ascii_upper(b); });
  s = space_acronyms(s);
  s = space_pairs(s, [](char32_t a, char32_t b) { return is_ascii_letter(a) && is_decimal_digit(b); });
  return space_pairs(s, [](char32_t a, char32_t b) { return is_decimal_digit(a) && is_ascii_letter(b); });
}

// The text without the punctuation around it ("(PDFs)," is "PDFs").
std::u32string without_punctuation(const std::u32string& text) {
  const auto alnum = [](char32_t c) { return is_ascii_letter(c) || is_decimal_digit(c); };
  const auto first = std::find_if(text.begin(), text.end(), alnum);
  const auto last = std::find_if(text.rbegin(), text.rend(), alnum).base();
  return first < last ? std::u32string(first, last) : std::u32string();
}

// Names the boundary rules would break although they are whole: upper-case plurals ("PDFs", "URLs") and short
// letter-digit names ("IPv4", "MP3", "Win10", "H264").
bool is_whole_name(const std::u32string& name) {
  if (name.size() >= 3 && name.back() == U's' && std::all_of(name.begin(), name.end() - 1, is_ascii_upper))
    return true;
  const auto digits = std::find_if(name.begin(), name.end(), is_decimal_digit);
  return name.size() <= kShortNameLength && digits != name.begin() && digits != name.end() &&
         std::all_of(name.begin(), digits, is_ascii_letter) && std::all_of(digits, name.end(), is_decimal_digit);
}

// A division into listed words, or nothing when a piece would be shorter than three letters: such pieces are
// mostly bits of one real word ("an other", "to get her").
std::vector<std::string> dictionary_division(const std::u32string& text) {
  std::vector<std::string> words = dp_word_split(utf8::ascii_lower(utf8::encode(text)));
  const bool short_piece = std::any_of(words.begin(), words.end(),
                                       [](const std::string& w) { return w.size() < kMinSplitWordLength; });
  if (words.size() < 2 || short_piece) return {};
  return words;
}

// The text is one run without any space, so the engine may have lost every space in it.
std::u32string restore_run(const std::u32string& text, int box_width) {
  const std::u32string core = without_punctuation(text);
  if (text.size() <= 3 || text.find_first_of(U"_.") != std::u32string::npos || is_whole_name(core) ||
      english_words().contains(utf8::encode(core)))
    return text;
  const std::u32string ruled = apply_boundary_rules(text);
  if (ruled != text) return ruled;
  // Only ASCII letters make up listed words, so a run with any other letter can never be divided completely.
  if (!(static_cast<double>(box_width) / static_cast<double>(text.size()) > kMinSplitCharWidth) ||
      !std::all_of(text.begin(), text.end(), is_ascii_letter))
    return text;
  const std::vector<std::string> words = dictionary_division(text);
  if (words.empty()) return text;
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  if (is_ascii_upper(text[0])) joined[0] = static_cast<char>(joined[0] - 'a' + 'A');
  return utf8::decode(joined);
}

// A capital after the first letter marks a name or code ("JavaScript", "macOS", "ORDER"): written so on the screen.
bool has_inner_capital(std::string_view word) {
  return std::any_of(word.begin() + 1, word.end(),
                     [](char c) { return is_ascii_upper(static_cast<unsigned char>(c)); });
}

// One space-separated word, [start, end) of its text; the pieces between the gaps inside its letters, or the word
// itself when it is not to be divided.
std::string divided_word(std::string_view text, size_t start, size_t end, const std::vector<size_t>& gaps) {
  const std::string_view word = text.substr(start, end - start);
  const auto alnum = [](char c) {
    return is_ascii_letter(static_cast<unsigned char>(c)) || is_decimal_digit(static_cast<unsigned char>(c));
  };
  const size_t first = static_cast<size_t>(std::find_if(word.begin(), word.end(), alnum) - word.begin());
  const size_t last = static_cast<size_t>(std::find_if(word.rbegin(), word.rend(), alnum).base() - word.begin());
  if (first >= last) return std::string(word);
  const std::string_view core = word.substr(first, last - first);
  std::vector<size_t> cuts;  // offsets into `core`
  for (size_t gap : gaps)
    if (gap > start + first && gap < start + last) cuts.push_back(gap - start - first);
  if (cuts.empty() || has_inner_capital(core) || english_words().contains(core)) return std::string(word);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::string out(word.substr(0, first));
  size_t from = 0;
  cuts.push_back(core.size());
  for (size_t cut : cuts) {
    const std::string_view piece = core.substr(from, cut - from);
    if (!english_words().contains(piece)) return std::string(word);
    out += (from ? " " : "") + std::string(piece);
    from = cut;
  }
  return out + std::string(word.substr(last));
}

}  // namespace

std::string restore_layout_spaces(std::string_view text, const std::vector<size_t>& gaps) {
  if (gaps.empty()) return std::string(text);
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find(' ', start), text.size());
    out += divided_word(text, start, end, gaps);
    if (end == text.size()) return out;
    out += ' ';
    start = end + 1;
  }
}

std::string restore_ocr_spaces(std::string_view text, int box_width) {
  const std::u32string s = utf8::decode(text);
  // A text with spaces lost none of them: its camel-case names and code tokens ("JavaScript", "python3") are
  // written so on the screen, and dividing a word would only cut it ("Format" into "Form at").
  if (s.size() < 2 || s.find(U' ') != std::u32string::npos) return std::string(text);
  return utf8::encode(restore_run(s, box_width));
}

}  // namespace qv
