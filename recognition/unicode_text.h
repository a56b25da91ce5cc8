#pragma once
// Character classes and white-space handling on code points, as the recognition rules count them.
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace qv {

using utf8::is_space;               // Unicode white space, as text trimming and word cutting treat it
bool is_letter(char32_t c);         // a letter of any script
bool is_decimal_digit(char32_t c);  // a decimal digit of any script (category Nd)
inline bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
inline bool is_ascii_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
inline bool is_ascii_letter(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }

using utf8::split_words;
using utf8::trim;

}  // namespace qv
