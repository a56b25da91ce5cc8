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
// Line feeds, carriage returns and their pairs become single spaces.
std::string join_line_breaks(std::string_view s);
std::vector<std::string> split_lines(std::string_view s);  // at "\n", keeping empty parts
// A service address: the base without trailing "/" followed by the path; empty when the base is empty.
std::string join_url(std::string_view base, std::string_view path);
// One console line, written whole.
void print_line(std::string_view line);

}  // namespace qv::text
