#pragma once
// A full English word list, for telling a real word from words that lost the spaces between them.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class WordList {
 public:
  // One word a line; entries with an apostrophe (possessives) and over-long lines are left out. Lower-cased.
  static WordList parse(std::string_view text);
  // `word` is looked up in lower case.
  bool contains(std::string_view word) const;
  bool empty() const { return _words.empty(); }

 private:
  std::vector<std::string> _words;  // sorted, lower case
};

// The system's large American English list, read on first use; empty (with one console line) when it is missing.
const WordList& english_words();

}  // namespace qv
