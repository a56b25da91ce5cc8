#include "recognition/glyph_confusions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8.h"
#include "recognition/unicode_text.h"

namespace qv {
namespace {

// Shapes that small glyphs run into each other; each is swapped either way.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kConfusions{{
    {"rn", "m"},
    {"vv", "w"},
    {"cl", "d"},
}};
constexpr size_t kMinWordLength = 3;  // shorter pieces are mostly symbols and abbreviations, not misread words

bool is_letter(char c) { return is_ascii_letter(static_cast<unsigned char>(c)); }
bool is_upper(char c) { return is_ascii_upper(static_cast<unsigned char>(c)); }
bool is_alnum(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// Every listed word that one swap makes of `lower`.
std::vector<std::string> swap_candidates(const std::string& lower, const WordList& words) {
  std::vector<std::string> found;
  for (const auto& [a, b] : kConfusions) {
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      for (size_t at = lower.find(from); at != std::string::npos; at = lower.find(from, at + 1)) {
        std::string candidate = lower;
        candidate.replace(at, from.size(), to);
        if (candidate.size() >= kMinWordLength && words.contains(candidate) &&
            std::find(found.begin(), found.end(), candidate) == found.end())
          found.push_back(std::move(candidate));
      }
    }
  }
  return found;
}

// One word with the punctuation around it ("(Leam),").
std::string correct_word(std::string_view token, const WordList& words) {
  const size_t first = static_cast<size_t>(std::find_if(token.begin(), token.end(), is_alnum) - token.begin());
  const size_t last = static_cast<size_t>(token.rend() - std::find_if(token.rbegin(), token.rend(), is_alnum));
  if (last < first + kMinWordLength) return std::string(token);
  const std::string_view core = token.substr(first, last - first);
  if (!std::all_of(core.begin(), core.end(), is_letter) ||
      std::any_of(core.begin() + 1, core.end(), is_upper) || words.contains(core))
    return std::string(token);
  const std::vector<std::string> found = swap_candidates(utf8::ascii_lower(core), words);
  if (found.size() != 1) return std::string(token);
  std::string word = found.front();
  if (is_upper(core.front())) word.front() = static_cast<char>(word.front() - 'a' + 'A');
  return std::string(token.substr(0, first)) + word + std::string(token.substr(last));
}

}  // namespace

std::string correct_glyph_confusions(std::string_view text, const WordList& words) {
  if (words.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (size_t end; (end = text.find(' ', start)) != std::string_view::npos; start = end + 1)
    out += correct_word(text.substr(start, end - start), words) + ' ';
  return out + correct_word(text.substr(start), words);
}

std::string correct_glyph_confusions(std::string_view text) { return correct_glyph_confusions(text, english_words()); }

}  // namespace qv
