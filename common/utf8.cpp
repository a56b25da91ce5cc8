/*
 * Converts between UTF-8 bytes and code points, with one strict sequence reader behind both
 * decoding and validation. Trimming, word cutting and prefixes decode first, work on code points
 * and encode the result again, so malformed bytes come out of them as U+FFFD. The ASCII case
 * changes work on the bytes directly.
 */
#include "common/utf8.h"

namespace qv::utf8 {
namespace {

// Returns the length of the well-formed sequence at s[i], or 0 when it is malformed.
size_t sequence_length(std::string_view s, size_t i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) { out = b0; return 1; }
  size_t n;
  char32_t cp, min;
  // `min` is the smallest code point that needs n bytes; the final check uses it to refuse
  // overlong forms such as C0 80, which gives 0 where at least 0x80 is due.
  if ((b0 & 0xE0) == 0xC0) { n = 2; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { n = 3; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { n = 4; cp = b0 & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off by the end of the text is malformed; this also keeps s[i + k] in bounds.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 B8 AD goes from 4 to 0x138 to 0x4E2D.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return n;
}

}  // namespace

std::u32string decode(std::string_view s) {
  std::u32string out;
  // Every code point uses up at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t n = sequence_length(s, i, cp);
    // Only one byte is skipped, so reading resumes at the very next one: a lone E4 B8 gives two
    // U+FFFD.
    if (n == 0) { out.push_back(0xFFFD); ++i; }
    else { out.push_back(cp); i += n; }
  }
  return out;
}

std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) out += static_cast<char>(c);
  else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) out += encode(c);
  return out;
}

bool valid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t n = sequence_length(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t length(std::string_view s) { return decode(s).size(); }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Bytes of multi-byte sequences lie outside the ASCII range, so they never match here.
  for (char& c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim(std::string_view s) {
  const std::u32string cps = decode(s);
  // The range is half-open; text of white space alone ends with begin == end and gives an empty
  // string.
  size_t begin = 0, end = cps.size();
  while (begin < end && is_space(cps[begin])) ++begin;
  while (end > begin && is_space(cps[end - 1])) --end;
  return encode(std::u32string_view(cps).substr(begin, end - begin));
}

std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> words;
  std::u32string word;
  for (char32_t c : decode(s)) {
    if (!is_space(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(encode(word));
      word.clear();
    }
  }
  // The last word has no white space after it to trigger the push in the loop.
  if (!word.empty()) words.push_back(encode(word));
  return words;
}

std::string prefix(std::string_view s, size_t count) {
  const std::u32string cps = decode(s);
  // substr cuts `count` down to what is there, so a short text comes back whole.
  return encode(std::u32string_view(cps).substr(0, count));
}

}  // namespace qv::utf8
