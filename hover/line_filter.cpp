/*
 * Keeps a recognised line only when its trimmed text passes tests of length, script mix and
 * variety; the trimmed copy serves the tests alone, so kept records hold their text as recognised.
 */
#include "hover/line_filter.h"

#include <set>

#include "common/utf8.h"

namespace qv {
namespace {

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string trim_text(std::string_view text) { return utf8::trim(text); }

bool passes_line_filter(std::string_view trimmed) {
  const std::u32string s = utf8::decode(trimmed);
  const double n = double(s.size());
  if (s.size() < 2) return false;
  int cjk = 0;
  int letters = 0;
  std::set<char32_t> distinct;
  for (char32_t c : s) {
    cjk += utf8::is_cjk(c);
    letters += is_ascii_letter(c);
    if (c != U' ') distinct.insert(c);
  }
  // Both shares count spaces and digits in the total: 10 code points may hold 8 CJK ones but not
  // 9, and need 2 ASCII letters.
  if (cjk > 0.8 * n) return false;
  if (letters < 0.2 * n) return false;
  // Text longer than 4 needs 3 different non-space characters: "ababab" goes, "abab" stays.
  return !(s.size() > 4 && distinct.size() <= 2);
}

std::vector<LineBox> filter_lines(const std::vector<LineBox>& lines) {
  std::vector<LineBox> kept;
  for (const auto& line : lines) {
    if (passes_line_filter(trim_text(line.text))) kept.push_back(line);
  }
  return kept;
}

std::string ocr_valid_message(const std::vector<LineBox>& lines) {
  std::string out = "[范围模式] OCR有效" + std::to_string(lines.size()) + "行: [";
  for (size_t i = 0; i < lines.size(); ++i) {
    // Cut after decoding, so no multi-byte character is split.
    const std::u32string head = utf8::decode(trim_text(lines[i].text)).substr(0, 20);
    out += (i ? ", '" : "'") + utf8::encode(head) + "'";
  }
  return out + "]";
}

}  // namespace qv
