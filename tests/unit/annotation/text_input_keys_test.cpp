// What each key does to an open annotation text input.
#include <gtest/gtest.h>

#include "annotation/text_input_keys.h"

namespace qv {
namespace {

TEST(TextInputKeys, ClassifiesKeysAsTkReportsThem) {
  const struct {
    const char* keysym;
    const char* chars;
    unsigned state;
    TextKeyKind kind;
    const char* text;
  } cases[] = {
      {"Return", "\r", 0, TextKeyKind::commit, ""},
      {"Escape", "\x1b", 0, TextKeyKind::cancel, ""},
      {"BackSpace", "\b", 0, TextKeyKind::backspace, ""},
      {"a", "a", 0, TextKeyKind::append, "a"},
      {"A", "A", 1, TextKeyKind::append, "A"},            // Shift
      {"a", "a", 16, TextKeyKind::append, "a"},           // Num Lock
      {"eacute", "é", 128, TextKeyKind::append, "é"},     // AltGr
      {"space", " ", 0, TextKeyKind::append, " "},
      {"??", "中", 0, TextKeyKind::append, "中"},
      {"exclam", "!", 1, TextKeyKind::append, "!"},
      {"z", "\x1a", 4, TextKeyKind::pass, ""},            // Ctrl+Z reaches the float
      {"q", "q", 8, TextKeyKind::pass, ""},               // an Alt tool key
      {"Return", "\r", 8, TextKeyKind::pass, ""},
      {"Left", "", 0, TextKeyKind::pass, ""},
      {"Tab", "\t", 0, TextKeyKind::pass, ""},
      {"Delete", "\x7f", 0, TextKeyKind::pass, ""},
      {"F5", "", 0, TextKeyKind::pass, ""},
      {"??", "ab", 0, TextKeyKind::pass, ""},             // more than one character
      {"??", "\u3000", 0, TextKeyKind::pass, ""},         // ideographic space
      {"??", "\u00A0", 0, TextKeyKind::pass, ""},         // no-break space
      {"??", "\u200B", 0, TextKeyKind::pass, ""},         // format character
      {"??", "\uE000", 0, TextKeyKind::pass, ""},         // private use
      {"??", "\u0378", 0, TextKeyKind::pass, ""},         // unassigned
      {"??", "\u2460", 0, TextKeyKind::append, "①"},
      {"??", "\U0001F600", 0, TextKeyKind::append, "\U0001F600"},
  };
  for (const auto& c : cases) {
    // An appended character must be a single printable code point. A code point outside the 16-bit
    // range, such as U+1F600, still counts as one, while "ab" is two and passes.
    const TextKeyAction a = classify_text_key(c.keysym, c.chars, c.state);
    EXPECT_EQ(a.kind, c.kind) << c.keysym << " " << c.chars;
    // The text is filled for append alone; commit, cancel, backspace and pass leave it empty, so
    // "\r" never ends up in the buffer.
    EXPECT_EQ(a.text, c.text) << c.keysym;
  }
}

// The strings are UTF-8, where "中" takes three bytes. Removing one byte would leave a broken
// sequence, so the whole code point goes. An empty buffer stays empty, and trimming leaves inner
// spaces alone.
TEST(TextInputKeys, BufferEditsCountCodePoints) {
  EXPECT_EQ(drop_last_char("ab中"), "ab");
  EXPECT_EQ(drop_last_char("①"), "");
  EXPECT_EQ(drop_last_char(""), "");
  EXPECT_EQ(trim_spaces("   "), "");
  EXPECT_EQ(trim_spaces("  a b  "), "a b");
}

}  // namespace
}  // namespace qv
