#pragma once
// Code-point text helpers shared by the translation services: trimming, prefixes and word cuts.
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace qv::text {

using utf8::is_space;
using utf8::split_words;
using utf8::trim;
inline std::string first_chars(std::string_view s, size_t count) { return utf8::prefix(s, count); }
// Full Unicode case folding ("Straße" and "STRASSE" both give "strasse"), and lower case as a locale-free mapping.
std::string fold_case(std::string_view s);
std::string lower_case(std::string_view s);
// An upper-case or title-case letter of any script.
bool is_upper(char32_t c);
// Line feeds, carriage returns and their pairs become single spaces.
std::string join_line_breaks(std::string_view s);
std::vector<std::string> split_lines(std::string_view s);  // at "\n", keeping empty parts
// A service address: the base without trailing "/" followed by the path; empty when the base is empty.
std::string join_url(std::string_view base, std::string_view path);
// C0 and C1 control characters, DEL, and the line and paragraph separators U+2028 and U+2029: none may reach a
// terminal, the log or a window as it stands.
bool is_control(char32_t c);
// The most of one translation the program keeps, logs or draws, whatever its source.
constexpr size_t MAX_TRANSLATION_CHARS = 4000;
// The most characters a translation of `source` may have: four times the source and 20 more, within the cap above.
size_t translation_limit(std::string_view source);
// An answer as the program keeps it: control characters dropped (line feeds stay, a batch answer is split at them)
// and cut with "…" at translation_limit of its source; when answer and source have the same number of lines, each
// line is bounded by its own source line. A cut prints one console line.
std::string bound_translation(std::string_view answer, std::string_view source);
// A message as one bounded line: line feeds, carriage returns and tabs escaped as \n, \r and \t, every other control
// character as \u followed by four hex digits and a byte that is no UTF-8 as \x and two; cut after `max_chars`
// characters with "..." in place of the rest.
constexpr size_t MAX_MESSAGE_CHARS = 8000;
std::string one_line(std::string_view message, size_t max_chars = MAX_MESSAGE_CHARS);
// One console line, written whole, made one line by one_line.
void print_line(std::string_view line);

}  // namespace qv::text
