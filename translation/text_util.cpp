#include "translation/text_util.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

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

namespace {

// The code point of the well-formed sequence at `i` and its length in bytes; none and 1 for a byte that starts none.
std::pair<std::optional<char32_t>, size_t> code_point_at(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  // Continuation bytes, the overlong leads C0 and C1, and leads of code points beyond U+10FFFF start nothing.
  if (lead < 0xC2 || lead > 0xF4) return {std::nullopt, 1};
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (i + length > s.size()) return {std::nullopt, 1};
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {std::nullopt, 1};
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {std::nullopt, 1};
  return {c, length};
}

std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string escaped(char32_t c) {
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  if (c == '\t') return "\\t";
  return "\\u" + hex(c, 4);
}

// `text` cut to `limit` characters, the last of them "…"; `cut` turns true when it was longer.
std::string cut_to(const std::string& text, size_t limit, bool& cut) {
  if (utf8::length(text) <= limit) return text;
  cut = true;
  return utf8::prefix(text, limit - 1) + "…";
}

}  // namespace

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

size_t translation_limit(std::string_view source) {
  return std::min(4 * utf8::length(source) + 20, MAX_TRANSLATION_CHARS);
}

std::string bound_translation(std::string_view answer, std::string_view source) {
  std::u32string kept;
  for (char32_t c : utf8::decode(answer))
    if (c == '\n' || !is_control(c)) kept += c;
  const std::string clean = utf8::encode(kept);
  const std::vector<std::string> lines = split_lines(clean), source_lines = split_lines(source);
  bool cut = false;
  std::string out;
  if (lines.size() == source_lines.size()) {
    for (size_t k = 0; k < lines.size(); ++k)
      out += (k ? "\n" : "") + cut_to(lines[k], translation_limit(source_lines[k]), cut);
  } else {
    out = cut_to(clean, translation_limit(source), cut);
  }
  if (cut)
    print_line("[翻译] 译文过长，已截断: " + std::to_string(kept.size()) + "字符 → " +
               std::to_string(utf8::length(out)) + "字符");
  return out;
}

std::string one_line(std::string_view message, size_t max_chars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < message.size();) {
    const auto [c, length] = code_point_at(message, i);
    if (chars++ == max_chars) return out + "...";
    if (!c) out += "\\x" + hex(static_cast<unsigned char>(message[i]), 2);
    else if (is_control(*c)) out += escaped(*c);
    else out.append(message.substr(i, length));
    i += length;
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
