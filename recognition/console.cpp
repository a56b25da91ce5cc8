/*
 * Formats numbers and lists for console lines and writes a line with its newline as one string,
 * flushed at once.
 */
#include "recognition/console.h"

#include <cstdio>
#include <iostream>

namespace qv {

void print_line(const std::string& line) { std::cout << (line + "\n") << std::flush; }

std::string fixed(double value, int decimals) {
  char text[64];
  // snprintf stops at 63 characters plus the terminator, so a huge value is cut short instead of
  // overrunning the buffer.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string percent(double share) { return fixed(share * 100.0, 0) + "%"; }

std::string list_text(const std::vector<int>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
  return out + "]";
}

std::string list_text(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", '" : "'") + texts[i] + "'";
  return out + "]";
}

}  // namespace qv
