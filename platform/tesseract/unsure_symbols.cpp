#include "platform/tesseract/unsure_symbols.h"

#include <algorithm>
#include <optional>

#include "common/utf8.h"

namespace qv::platform {
namespace {

constexpr double kMinConfidence = 0.3;  // as for a whole item

bool has_ideograph(const std::u32string& s) { return std::any_of(s.begin(), s.end(), utf8::is_cjk); }

bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool is_unsure_symbols(const LineWord& word) {
  const std::u32string s = utf8::decode(word.text);
  return word.confidence < kMinConfidence && !has_ideograph(s) && std::none_of(s.begin(), s.end(), is_letter);
}

// The neighbour takes the left-out word's place, so its run keeps the gaps it had on the screen.
void cover(LineWord& word, const LineWord& left_out) {
  word.left = std::min(word.left, left_out.left);
  word.right = std::max(word.right, left_out.right);
  word.top = std::min(word.top, left_out.top);
  word.bottom = std::max(word.bottom, left_out.bottom);
}

}  // namespace

void drop_unsure_symbols(std::vector<LineWord>& words) {
  if (std::none_of(words.begin(), words.end(), [](const LineWord& w) { return has_ideograph(utf8::decode(w.text)); }))
    return;
  std::vector<LineWord> kept;
  std::optional<LineWord> dropped;  // since the last kept word
  for (LineWord& word : words) {
    if (is_unsure_symbols(word)) {
      if (dropped) cover(*dropped, word);
      else dropped = word;
      continue;
    }
    if (dropped) cover(word, *dropped);
    dropped.reset();
    kept.push_back(std::move(word));
  }
  if (dropped && !kept.empty()) cover(kept.back(), *dropped);
  words = std::move(kept);
}

}  // namespace qv::platform
