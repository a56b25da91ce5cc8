#pragma once
// What a key press does to an open annotation text input.
#include <string>
#include <string_view>

namespace qv {

enum class TextKeyKind { commit, cancel, backspace, append, pass };

struct TextKeyAction {
  TextKeyKind kind = TextKeyKind::pass;
  std::string text;  // the character to append
};

// Letters, digits, punctuation, symbols, CJK and the plain space; not control, format, private-use, unassigned
// characters or separators other than the space.
bool is_printable(char32_t c);
// `keysym` and `chars` as Tk reports them (%K, %A), `state` its modifier bits (%s). Keys with Ctrl or Alt, and
// keys that yield no single printable character, pass to the float's own commands.
TextKeyAction classify_text_key(std::string_view keysym, std::string_view chars, unsigned state);
// The buffer without its last character (code point).
std::string drop_last_char(const std::string& s);
// Trimmed of white space at both ends.
std::string trim_spaces(const std::string& s);

}  // namespace qv
