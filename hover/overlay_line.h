#pragma once
// The record of one recognised line on its way to the display, and how a hover job builds it on either path.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "hover/line_box.h"

namespace qv {

struct OverlayLine {
  std::string source_text;   // trimmed recognised text
  std::string display_text;  // the source again for the layers; the cleaned translation for the result window
  int left = 0;              // box relative to the capture's top-left corner
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool truncated = false;
};

// The line reaches the 5 px band at either edge of the configured box, which spans image columns
// extend_left .. extend_left + capture_width.
bool is_truncated(int left, int right, int extend_left, int capture_width);

// Interaction path: display text = source text.
std::vector<OverlayLine> interaction_lines(const std::vector<LineBox>& lines, int extend_left, int capture_width);

using CleanFn = std::function<std::string(const std::string&)>;
using StopFn = std::function<bool()>;

struct LineTranslation {
  size_t index = 0;
  std::string text;
};

// The usable translations of `line_count` lines, in line order: a missing or empty entry, or one that cleans to
// nothing, is left out. `stop` (may be empty) is asked before each line and ends the walk, keeping what was made.
std::vector<LineTranslation> cleaned_translations(const std::vector<std::string>& translations, size_t line_count,
                                                  const CleanFn& clean, const StopFn& stop = {});

// Result-window path: the record of a line shown as `display`.
OverlayLine result_line(const LineBox& line, std::string display, int extend_left, int capture_width);

// What a result window shows, so a job can tell its result is already on screen. Always of the "range" kind.
struct ContentSignature {
  struct Entry {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Entry&) const = default;
  };
  int screen_left = 0;
  int screen_top = 0;
  std::vector<Entry> entries;
  bool operator==(const ContentSignature&) const = default;
};

ContentSignature content_signature(const std::vector<OverlayLine>& lines, int screen_left, int screen_top);

}  // namespace qv
