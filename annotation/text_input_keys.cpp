#include "annotation/text_input_keys.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "common/utf8.h"

namespace qv {
namespace {

constexpr unsigned kControlMask = 4;
constexpr unsigned kAltMask = 8;

struct Range {
  char32_t first, last;
};

// Characters the C library counts as graphic although they are invisible or have no meaning of their own:
// format characters, private use, and separators other than the space.
constexpr Range kNotPrintable[] = {
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD},
    {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x1680, 0x1680}, {0x180E, 0x180E},
    {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F}, {0x3000, 0x3000},
    {0xE000, 0xF8FF}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xF0000, 0x10FFFF},
};

locale_t unicode_locale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return loc;
}

}  // namespace

bool is_printable(char32_t c) {
  if (c == ' ') return true;
  for (const Range& r : kNotPrintable)
    if (c >= r.first && c <= r.last) return false;
  // The C.UTF-8 tables know which code points are assigned and which are controls or spaces.
  if (const locale_t loc = unicode_locale()) return iswgraph_l(static_cast<wint_t>(c), loc) != 0;
  return c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF);
}

TextKeyAction classify_text_key(std::string_view keysym, std::string_view chars, unsigned state) {
  if (state & (kControlMask | kAltMask)) return {};
  if (keysym == "Return") return {TextKeyKind::commit, {}};
  if (keysym == "Escape") return {TextKeyKind::cancel, {}};
  if (keysym == "BackSpace") return {TextKeyKind::backspace, {}};
  const std::u32string text = utf8::decode(chars);
  if (text.size() == 1 && is_printable(text[0])) return {TextKeyKind::append, utf8::encode(text[0])};
  return {};
}

std::string drop_last_char(const std::string& s) {
  std::u32string text = utf8::decode(s);
  if (!text.empty()) text.pop_back();
  return utf8::encode(text);
}

std::string trim_spaces(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace qv
