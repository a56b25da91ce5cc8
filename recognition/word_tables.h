#pragma once
// The fixed word tables of the layout analysis and the dictionary split.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv {

using WordSet = std::unordered_set<std::string_view>;

// 73 English function words: an item holding one reads as running text and is never cut into words.
const WordSet& function_words();
// 165 words of menus, toolbars and dialogs (with "potion" and "potions", as OCR reads "option" and "options").
const WordSet& menu_words();
// The 523 words a run of letters may be divided into when the engine lost its spaces.
const WordSet& dictionary_words();

// A word as the tables are looked up: trailing , . ; : ! ? ' and " removed, lower-cased.
std::string clean_word(std::string_view word);

// How many of the (uncleaned) words are menu words.
struct MenuWordCount {
  int menu = 0;
  int words = 0;
  double share() const { return words ? static_cast<double>(menu) / words : 0.0; }
  // At least two menu words, making up at least 60 % of the words: a row of menu or toolbar labels.
  bool is_menu_row() const { return menu >= 2 && share() >= 0.6; }
};
MenuWordCount count_menu_words(const std::vector<std::string>& words);

}  // namespace qv
