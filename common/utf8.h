#pragma once
// Code-point helpers: every length, prefix and "character" rule of the program counts code points, not bytes.
#include <string>
#include <string_view>
#include <vector>

namespace qv::utf8 {

// Decodes UTF-8; each invalid byte becomes U+FFFD so a bad input never throws.
std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
std::string encode(char32_t c);
// True when every byte sequence is well-formed UTF-8.
bool valid(std::string_view s);
// Number of code points.
size_t length(std::string_view s);
// Lower-cases ASCII letters only; other characters pass unchanged.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
// Unicode white space, the set text trimming and word cutting use everywhere.
bool is_space(char32_t c);
// The text without white space at both ends.
std::string trim(std::string_view s);
// The words of the text, cut at runs of white space; no empty words.
std::vector<std::string> split_words(std::string_view s);
// The first `count` code points.
std::string prefix(std::string_view s, size_t count);
// Chinese ideograph by the range the program uses throughout.
inline bool is_cjk(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

}  // namespace qv::utf8
