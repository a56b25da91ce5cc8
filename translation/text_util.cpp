/*
 * Reshapes UTF-8 text for the translation code. Case mapping goes through ICU's UTF-16 strings and
 * back, while the line and address helpers scan bytes, since an ASCII byte never occurs inside a
 * multi-byte character. Console output passes through one_line first, which bounds it.
 */
#include "translation/text_util.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "common/utf8.h"

namespace qv::text {

std::string fold_case(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .foldCase(U_FOLD_CASE_DEFAULT)
      .toUTF8String(out);
  return out;
}

std::string lower_case(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool is_upper(char32_t c) { return u_isupper(static_cast<UChar32>(c)) || u_istitle(static_cast<UChar32>(c)); }

std::string join_line_breaks(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Stepping onto the "\n" of a pair makes "a\r\nb" give "a b", with one space; "\n\r" gives
    // two.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    out += (s[i] == '\r' || s[i] == '\n') ? ' ' : s[i];
  }
  return out;
}

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = s.find('\n', start);
    lines.emplace_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // Tested after the part is added, so "" gives one empty line and "a\n" gives "a" and "".
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::string join_url(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  if (base.empty()) return {};
  return std::string(base) + std::string(path);
}

// The cut waits for a character beyond the limit: with max_chars 2, "ab" stays whole and "abc"
// gives "ab...".
std::string one_line(std::string_view message, size_t max_chars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    // Count code points by their lead bytes so the cut never splits a character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && chars++ == max_chars) return out + "...";
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

void print_line(std::string_view line) {
  std::string whole = one_line(line);
  whole += '\n';
  // The newline is already appended, so one call writes the complete line.
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

}  // namespace qv::text
