#include "recognition/dp_word_split.h"

#include <algorithm>
#include <optional>

#include "recognition/word_tables.h"

namespace qv {
namespace {
constexpr size_t kLongestWord = 15;
}

std::vector<std::string> dp_word_split(std::string_view text) {
  const size_t n = text.size();
  if (n == 0) return {};
  // next[i]: the end of the first word of the best division of text[i..], none when text[i..] has none.
  std::vector<std::optional<size_t>> next(n + 1);
  next[n] = n;
  for (size_t i = n; i-- > 0;) {
    for (size_t len = 1; len <= std::min(kLongestWord, n - i); ++len) {
      if (next[i + len] && dictionary_words().count(text.substr(i, len))) {
        next[i] = i + len;
        break;
      }
    }
  }
  if (!next[0]) return {};
  std::vector<std::string> words;
  for (size_t i = 0; i < n; i = *next[i]) words.emplace_back(text.substr(i, *next[i] - i));
  return words;
}

}  // namespace qv
