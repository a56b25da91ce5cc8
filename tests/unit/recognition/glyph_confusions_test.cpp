#include <gtest/gtest.h>

#include "recognition/english_words.h"
#include "recognition/glyph_confusions.h"

namespace qv {
namespace {

TEST(GlyphConfusions, MendsMisreadWordsAgainstTheSystemList) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Leam", "Learn"},  // m for rn, the first letter's case kept
      {"Leam more", "Learn more"},
      {"(Leam),", "(Learn),"},  // punctuation around the word stays
      {"cornputer", "computer"},  // rn for m
      {"vvindow", "window"},  // vv for w
      {"Vvindow", "Window"},  // a swap at the first letter keeps it capital
      {"dovvnload", "download"},
      {"Sidebar hiclden", "Sidebar hidden"},  // cl for d
      {"Hidden", "Hidden"},
      {"Zoorn", "Zoom"},  // letters at the ends of the alphabet
      {"Arnaze", "Amaze"},
      {"hazarcl", "hazard"},
      // Words that are listed as read stay, whatever a swap would make of them.
      {"modem", "modem"},
      {"tum", "tum"},  // listed ("tum"), though "turn" is one swap away
      {"clear", "clear"},
      // Names and code tokens are no misreadings.
      {"JavaScript", "JavaScript"},
      {"LEAM", "LEAM"},  // inner capitals
      {"LEam", "LEam"},
      {"python3", "python3"},
      {"Leam9", "Leam9"},  // a digit at either end is part of the name
      {"0Leam", "0Leam"},
      {"rn", "rn"},  // too short to tell ("m")
      {"cli", "cli"},
      {"e-rnail", "e-rnail"},  // a hyphen inside: not one plain word
      {"Leam  搜索", "Learn  搜索"},  // spacing and other scripts pass as they are
      {"", ""},
      {" ", " "},
  };
  ASSERT_TRUE(english_words().contains("learn"));
  for (const Case& c : cases) EXPECT_EQ(correct_glyph_confusions(c.text), c.expected) << c.text;
}

TEST(GlyphConfusions, OnlyASingleListedWordReplaces) {
  const WordList words = WordList::parse("barn\nbad\nward\nwoo\nturn\nvwo\nrna\n");
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"bam", "barn"},
      {"bacl", "bad"},
      {"vvard", "ward"},
      {"warcl", "ward"},
      {"vvoo", "woo"},
      {"tum bam", "turn barn"},  // each word on its own
      {"vvarcl", "vvarcl"},  // two swaps away
      {"vvvo", "vwo"},  // the second of two overlapping pairs
      {"ma", "ma"},  // two letters are mostly abbreviations, though "rna" is listed
      {"Bam", "Barn"},
  };
  for (const Case& c : cases) EXPECT_EQ(correct_glyph_confusions(c.text, words), c.expected) << c.text;

  // Two listed words one swap away leave the choice open: the text stays.
  const WordList both = WordList::parse("dam\nclarn\n");
  EXPECT_EQ(correct_glyph_confusions("clam", both), "clam");
  EXPECT_EQ(correct_glyph_confusions("Leam", WordList{}), "Leam");  // no list, no change
}

}  // namespace
}  // namespace qv
