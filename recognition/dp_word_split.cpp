#include "recognition/dp_word_split.h"

#include <algorithm>
#include <optional>

#include "recognition/word_tables.h"

namespace qv {
namespace {
constexpr size_t kLongestWord = 15;

// The best division of the rest of a text from one position: how many words, and where its first word ends.
struct Division {
  size_t words;
  size_t first_end;
};
}  // namespace

std::vector<std::string> dp_word_split(std::string_view text) {
  const size_t n = text.size();
  if (n == 0) return {};
  // Fewer words are fewer chances to cut a real word in two ("format" is not "form at").
  std::vector<std::optional<Division>> best(n + 1);
  best[n] = Division{0, n};
  for (size_t i = n; i-- > 0;) {
    for (size_t len = 1; len <= std::min(kLongestWord, n - i); ++len) {
      const auto& rest = best[i + len];
      if (!rest || !dictionary_words().count(text.substr(i, len))) continue;
      if (!best[i] || rest->words + 1 < best[i]->words) best[i] = Division{rest->words + 1, i + len};
    }
  }
  if (!best[0]) return {};
  std::vector<std::string> words;
  for (size_t i = 0; i < n; i = best[i]->first_end) words.emplace_back(text.substr(i, best[i]->first_end - i));
  return words;
}

}  // namespace qv
