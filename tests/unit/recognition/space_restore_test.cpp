#include <gtest/gtest.h>

#include "recognition/dp_word_split.h"
#include "recognition/english_words.h"
#include "recognition/space_restore.h"

namespace qv {
namespace {

TEST(SpaceRestore, BoundaryRulesAndDictionarySplit) {
  struct Case {
    const char* text;
    int box_width;
    const char* expected;
  };
  const Case cases[] = {
      {"camelCase", 0, "camel Case"},
      {"HTMLFile", 0, "HTML File"},
      {"IPlayer", 0, "I Player"},  // a run of one capital before the capitalised word
      {"abc123", 0, "abc 123"},
      {"123abc", 0, "123 abc"},
      {"iPhone12Pro", 0, "i Phone 12 Pro"},
      {"abc１２３", 0, "abc １２３"},  // full-width digits are decimal digits too
      {"camelCase", 900, "camel Case"},  // a rule that inserts a space wins over the dictionary
      {"file_name", 900, "file_name"},
      {"readme.txt", 900, "readme.txt"},
      {"aB1", 900, "aB1"},  // texts of 3 characters never change
      {"aBx", 0, "aBx"},
      {"Helloworld", 90, "Helloworld"},  // 9.0 px per character is not above 9
      {"Helloworld", 91, "Hello world"},
      {"helloworld", 0, "helloworld"},  // no width, no dictionary split
      {"Formatoutput", 300, "Format output"},
      {"settings", 200, "settings"},
      {"toolbar", 200, "toolbar"},
      {"HELLOWORLD", 200, "Hello world"},
      // Known words stay whole, and a text with spaces lost none of them: only a text without any is divided, and
      // camel-case names and code tokens beside other words are written so on the screen.
      {"Format", 200, "Format"},
      {"Output", 200, "Output"},
      {"Open the Format menu to change the Output", 600, "Open the Format menu to change the Output"},
      {"Format Output Input", 300, "Format Output Input"},
      {"OK Helloworld", 200, "OK Helloworld"},
      {"Open JavaScript console in GitHub", 0, "Open JavaScript console in GitHub"},
      {"Pay with PayPal on WordPress", 0, "Pay with PayPal on WordPress"},
      {"Update macOS and iPadOS", 0, "Update macOS and iPadOS"},
      {"Run python3 and sha256sum", 0, "Run python3 and sha256sum"},
      // A text that is itself an English word stays whole, whatever its case and the punctuation around it.
      {"JavaScript", 0, "JavaScript"},
      {"GitHub:", 0, "GitHub:"},
      {"PayPal", 0, "PayPal"},
      {"Database", 96, "Database"},
      {"Together", 96, "Together"},
      {"Anywhere", 96, "Anywhere"},
      {"Another", 84, "Another"},
      {"Offline", 84, "Offline"},
      {"Overview", 96, "Overview"},
      {"Filename", 96, "Filename"},
      {"SOMEWHERE", 108, "SOMEWHERE"},
      // A division leaving a piece shorter than three letters keeps the text whole.
      {"saveas", 200, "saveas"},
      {"isnot", 200, "isnot"},
      {"Closewindow", 200, "Close window"},
      {"Newfile", 200, "New file"},  // three letters are enough
      // Upper-case plurals and short letter-digit names are names, not boundaries.
      {"Export PDFs and URLs over IPv4", 0, "Export PDFs and URLs over IPv4"},
      {"(PDFs)", 0, "(PDFs)"},
      {"Win10 H264 MP3 IPv6,", 0, "Win10 H264 MP3 IPv6,"},
      {"(VMs)", 0, "(VMs)"},
      {"Win10", 0, "Win10"},
      {"PDfs", 0, "P Dfs"},  // not a plural
      {"PDFsX", 0, "PD Fs X"},  // not a plural
      {"Win10x", 0, "Win 10 x"},  // not a letter-digit name
      {"Python3", 0, "Python 3"},  // longer than a short name
      {"Open  File", 0, "Open  File"},           // runs of spaces survive
      {"Größe", 900, "Größe"},
      {"x", 900, "x"},
      {"", 900, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restore_ocr_spaces(c.text, c.box_width), c.expected) << c.text << " in " << c.box_width << " px";
  }
}

// `marked` holds a '|' wherever the engine's layout saw a word gap: the text without them, and their offsets.
std::string layout_spaces(const std::string& marked) {
  std::string text;
  std::vector<size_t> gaps;
  for (char c : marked) {
    if (c == '|') gaps.push_back(text.size());
    else text += c;
  }
  return restore_layout_spaces(text, gaps);
}

TEST(SpaceRestore, LayoutGapsDivideJoinedWordsIntoListedWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"Line 5: Wait|for|the answer or|the time limit", "Line 5: Wait for the answer or the time limit"},
      {"should remember|them", "should remember them"},
      {"(remember|them).", "(remember them)."},
      {"打开 remember|them", "打开 remember them"},  // offsets are bytes: after the ideographs' own
      {"remember||them", "remember them"},          // the same gap twice
      {"Save|as", "Save as"},                        // pieces of any length once the layout parted them
      // Words that are words, names and code, pieces that are no words: whole.
      {"Op|en the file", "Open the file"},
      {"Rem|ove", "Remove"},
      {"Java|Script console", "JavaScript console"},
      {"get|Element|By|Id", "getElementById"},
      {"REMEMBER|THEM", "REMEMBERTHEM"},
      {"OR|the", "ORthe"},
      {"python|3 and sha|256|sum", "python3 and sha256sum"},
      {"wait|forthe", "waitforthe"},
      {"remem|berthem", "rememberthem"},
      {"打开|文件", "打开文件"},
      // A gap at a word's edge is no gap inside it.
      {"remember| them", "remember them"},
      {"|rememberthem|", "rememberthem"},
      {"(|rememberthem|)", "(rememberthem)"},
      {"no gaps here", "no gaps here"},
  };
  for (const auto& [marked, expected] : cases) EXPECT_EQ(layout_spaces(marked), expected) << marked;
  EXPECT_EQ(restore_layout_spaces("rememberthem", {12, 8, 40}), "remember them");  // any order; beyond the end left out
  EXPECT_EQ(restore_layout_spaces("", {0, 1}), "");
}

TEST(DictionarySplit, ShortestFirstWordAmongCompleteDivisions) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"helloworld", {"hello", "world"}},
      {"another", {"an", "other"}},  // fewest words, not the shortest first word (the restoration keeps it whole)
      {"format", {"format"}},         // a listed word stays whole
      {"formatoutput", {"format", "output"}},
      {"docall", {"do", "call"}},  // between equally few words, the shorter first word
      {"saveas", {"save", "as"}},
      {"isnot", {"is", "not"}},  // "i" is listed but leaves "snot", which cannot be divided
      {"settings", {"settings"}},
      {"xyz", {}},
      {"openfilex", {}},  // a run is split only when every letter falls into a listed word
  };
  for (const Case& c : cases) EXPECT_EQ(dp_word_split(c.text), c.words) << c.text;
}

TEST(EnglishWords, ListReadInLowerCaseWithoutPossessives) {
  const WordList list = WordList::parse("GitHub\nfilename's\nData\r\n\n" + std::string(60, 'x') + "\nzebra");
  for (const char* word : {"github", "GITHUB", "data", "zebra"}) EXPECT_TRUE(list.contains(word)) << word;
  for (const char* word : {"filename's", "filename", "", "dat", "zebras"}) EXPECT_FALSE(list.contains(word)) << word;
  EXPECT_FALSE(list.contains(std::string(60, 'x')));  // an over-long line is no word

  // The system's list holds compound and product words that the small lists lack.
  for (const char* word : {"filename", "javascript", "github", "offline", "database"})
    EXPECT_TRUE(english_words().contains(word)) << word;
  for (const char* word : {"helloworld", "formatoutput", "saveas"}) EXPECT_FALSE(english_words().contains(word)) << word;
}

}  // namespace
}  // namespace qv
