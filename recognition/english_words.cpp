#include "recognition/english_words.h"

#include <algorithm>
#include <fstream>

#include "common/utf8.h"
#include "recognition/console.h"

namespace qv {
namespace {

constexpr const char* kListPath = "/usr/share/dict/american-english-large";
constexpr size_t kMaxListBytes = 8 << 20;  // the list is about 1.7 MB
constexpr size_t kMaxWordBytes = 48;

std::string read_bounded(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxListBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return text;
}

}  // namespace

WordList WordList::parse(std::string_view text) {
  WordList list;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    if (!word.empty() && word.back() == '\r') word.remove_suffix(1);
    if (!word.empty() && word.size() <= kMaxWordBytes && word.find('\'') == std::string_view::npos) {
      list._words.push_back(utf8::ascii_lower(word));
    }
    start = end + 1;
  }
  std::sort(list._words.begin(), list._words.end());
  list._words.erase(std::unique(list._words.begin(), list._words.end()), list._words.end());
  return list;
}

bool WordList::contains(std::string_view word) const {
  const std::string lower = utf8::ascii_lower(word);
  return std::binary_search(_words.begin(), _words.end(), lower);
}

const WordList& english_words() {
  static const WordList list = [] {
    WordList words = WordList::parse(read_bounded(kListPath));
    if (words.empty()) print_line(std::string("[OCR] 英文词表不可用: ") + kListPath);
    return words;
  }();
  return list;
}

}  // namespace qv
