/*
 * Turns text typed into the range settings into usable numbers, and numbers into labels. Both
 * typed_ functions parse first and clamp second: text that is no whole number gives nullopt, while
 * a number out of range is pulled to the nearest limit.
 */
#include "panel/range_settings.h"

#include <algorithm>
#include <climits>

namespace qv {
namespace {

constexpr int kMinWidth = 100, kMaxWidth = 2000;
constexpr int kMinHeight = 50, kMaxHeight = 1000;
constexpr int kMaxExtension = 500;
constexpr int kMinFontSize = 3, kMaxFontSize = 15;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// The result points into the preset table itself; null means the key names no preset.
const RangePreset* find_range_preset(std::string_view key) {
  for (const auto& p : kRangePresets)
    if (key == p.key) return &p;
  return nullptr;
}

std::optional<int> parse_whole_number(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches blank text and a lone sign.
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping after each digit keeps the product within long long however long the text is, and
    // the loop still reaches a bad character further on. The negated cap, -INT_MAX, fits an int
    // too.
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

std::optional<CaptureSize> typed_capture_size(std::string_view width, std::string_view height,
                                              const std::string& mode) {
  const auto w = parse_whole_number(width);
  const auto h = parse_whole_number(height);
  if (!w || !h) return std::nullopt;
  CaptureSize size{std::clamp(*w, kMinWidth, kMaxWidth), std::clamp(*h, kMinHeight, kMaxHeight), mode};
  const RangePreset* preset = find_range_preset(mode);
  // Compared after clamping, so the mode describes the size really returned. A mode that is no
  // preset passes through unchanged.
  if (preset && (preset->width != size.width || preset->height != size.height)) size.mode = "custom";
  return size;
}

std::optional<int> typed_extension(std::string_view text) {
  const auto v = parse_whole_number(text);
  if (!v) return std::nullopt;
  // "-5" becomes 0 and "900" becomes 500.
  return std::clamp(*v, 0, kMaxExtension);
}

int step_font_size(int size, int delta) { return std::clamp(size + delta, kMinFontSize, kMaxFontSize); }

std::string size_label(int width, int height) { return std::to_string(width) + "×" + std::to_string(height); }

// The extension counts on both sides: 600 with 50 shows 700.
std::string total_label(int width, int extension) {
  // Widened first: the width may come unchecked from the settings file.
  return "总宽" + std::to_string(static_cast<long long>(width) + 2LL * extension) + "px";
}

}  // namespace qv
