#include "translation/text_util.h"

#include <cstdio>

#include "common/utf8.h"

namespace qv::text {

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim(std::string_view s) {
  const std::u32string cps = utf8::decode(s);
  size_t begin = 0, end = cps.size();
  while (begin < end && is_space(cps[begin])) ++begin;
  while (end > begin && is_space(cps[end - 1])) --end;
  return utf8::encode(std::u32string_view(cps).substr(begin, end - begin));
}

std::string first_chars(std::string_view s, size_t count) {
  const std::u32string cps = utf8::decode(s);
  return utf8::encode(std::u32string_view(cps).substr(0, count));
}

std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> words;
  std::u32string word;
  for (char32_t c : utf8::decode(s)) {
    if (!is_space(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(utf8::encode(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(utf8::encode(word));
  return words;
}

std::string join_line_breaks(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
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
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::string join_url(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  if (base.empty()) return {};
  return std::string(base) + std::string(path);
}

void print_line(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

}  // namespace qv::text
