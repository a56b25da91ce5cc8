#pragma once
// Console lines of the recognition steps, written whole so that lines of several threads never interleave.
#include <string>
#include <vector>

namespace qv {

void print_line(const std::string& line);

std::string fixed(double value, int decimals);           // 12.5 with 1 decimal: "12.5"
std::string percent(double share);                       // 0.666: "67%"
std::string list_text(const std::vector<int>& values);   // "[6, 194]"
std::string list_text(const std::vector<std::string>& texts);  // "['File', 'Edit']"

}  // namespace qv
