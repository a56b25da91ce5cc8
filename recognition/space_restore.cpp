#include "recognition/space_restore.h"

#include <algorithm>
#include <vector>

#include "common/utf8.h"
#include "recognition/dp_word_split.h"
#include "recognition/unicode_text.h"

namespace qv {
namespace {

constexpr int kMinSplitCharWidth = 9;  // px per character; narrower glyphs are more likely one squeezed word
constexpr size_t kShortNameLength = 5;  // letters and digits of a name such as "Win10"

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

// Names the boundary rules would break although they are whole: upper-case plurals ("PDFs", "URLs") and short
// letter-digit names ("IPv4", "MP3", "Win10", "H264"). Punctuation around the name does not count.
bool is_whole_name(const std::u32string& part) {
  const auto alnum = [](char32_t c) { return is_ascii_letter(c) || is_decimal_digit(c); };
  const auto first = std::find_if(part.begin(), part.end(), alnum);
  const auto last = std::find_if(part.rbegin(), part.rend(), alnum).base();
  if (first >= last) return false;
  const std::u32string name(first, last);
  if (name.size() >= 3 && name.back() == U's' && std::all_of(name.begin(), name.end() - 1, is_ascii_upper))
    return true;
  const auto digits = std::find_if(name.begin(), name.end(), is_decimal_digit);
  return name.size() <= kShortNameLength && digits != name.begin() && digits != name.end() &&
         std::all_of(name.begin(), digits, is_ascii_letter) && std::all_of(digits, name.end(), is_decimal_digit);
}

// `whole_text`: the part is the whole text, so the engine may have lost every space in it, and `box_width` is its
// own width. A part beside others lost none, and splitting it would only cut a real word ("Format" into "Form at").
std::u32string restore_part(const std::u32string& part, int box_width, bool whole_text) {
  if (part.size() <= 3 || part.find_first_of(U"_.") != std::u32string::npos || is_whole_name(part)) return part;
  const std::u32string ruled = apply_boundary_rules(part);
  if (ruled != part) return ruled;
  // Only ASCII letters make up listed words, so a part with any other letter can never be divided completely.
  if (!whole_text || !(static_cast<double>(box_width) / static_cast<double>(part.size()) > kMinSplitCharWidth) ||
      !std::all_of(part.begin(), part.end(), is_ascii_letter))
    return part;
  const std::vector<std::string> words = dp_word_split(utf8::ascii_lower(utf8::encode(part)));
  if (words.size() < 2) return part;
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  if (is_ascii_upper(part[0])) joined[0] = static_cast<char>(joined[0] - 'a' + 'A');
  return utf8::decode(joined);
}

}  // namespace

std::string restore_ocr_spaces(std::string_view text, int box_width) {
  const std::u32string s = utf8::decode(text);
  if (s.size() < 2) return std::string(text);
  const bool one_part = s.find(U' ') == std::u32string::npos;
  std::u32string out;
  size_t start = 0;
  while (true) {
    const size_t space = s.find(U' ', start);
    const size_t end = space == std::u32string::npos ? s.size() : space;
    out += restore_part(s.substr(start, end - start), box_width, one_part);
    if (space == std::u32string::npos) break;
    out += U' ';
    start = space + 1;
  }
  return utf8::encode(out);
}

}  // namespace qv
