/*
 * Converts between numbers and circled characters, and derives the next label number by scanning
 * the placed texts, so no counter has to follow changes to the list.
 */
#include "annotation/auto_sequence.h"

#include <algorithm>

#include "common/utf8.h"

namespace qv {
namespace {

// Wider than circled_value: U+24EA..U+24FF match here but have the value 0, so a text starting
// with one adds nothing.
bool is_circled_number(char32_t c) {
  return (c >= 0x2460 && c <= 0x2473) || (c >= 0x24EA && c <= 0x24FF) || (c >= 0x3251 && c <= 0x325F) ||
         (c >= 0x32B1 && c <= 0x32BF);
}

}  // namespace

std::string _seq_to_circled(int n) {
  // Unicode splits the circled numbers into three runs, each with its own base: 20 gives U+2473,
  // 21 gives U+3251.
  if (n >= 1 && n <= 20) return utf8::encode(static_cast<char32_t>(0x2460 + n - 1));
  if (n >= 21 && n <= 35) return utf8::encode(static_cast<char32_t>(0x3251 + n - 21));
  if (n >= 36 && n <= 50) return utf8::encode(static_cast<char32_t>(0x32B1 + n - 36));
  return std::to_string(n);
}

int circled_value(char32_t c) {
  if (c >= 0x2460 && c <= 0x2473) return static_cast<int>(c - 0x2460) + 1;
  if (c >= 0x3251 && c <= 0x325F) return static_cast<int>(c - 0x3251) + 21;
  if (c >= 0x32B1 && c <= 0x32BF) return static_cast<int>(c - 0x32B1) + 36;
  return 0;
}

int _get_next_auto_seq(const std::vector<AnnotationItem>& items) {
  int largest = 0;
  for (const auto& item : items) {
    if (item.tool != "text" || item.text.empty()) continue;
    const std::u32string text = utf8::decode(item.text);
    // White space is never a circled number, so trimming the text first would find the same character.
    const auto first = std::find_if(text.begin(), text.end(), is_circled_number);
    if (first != text.end()) largest = std::max(largest, circled_value(*first));
  }
  return largest + 1;
}

}  // namespace qv
