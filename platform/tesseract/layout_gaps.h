#pragma once
// Where the engine's reading joined words that its own layout had set apart.
#include <string>
#include <vector>

namespace qv::platform {

// The gap between two neighbouring words of one line of the engine's layout, found before recognition.
struct LayoutGap {
  int left, right;  // columns: the right edge of the word before, the left edge of the word after
  int top, bottom;  // rows of the line
};

// One recognised character and its columns.
struct Glyph {
  std::string text;  // UTF-8
  int left, right;
};

// Byte offsets into a recognised word (its glyphs' texts one after another) before each glyph that a layout gap
// parts from the glyph before it: the gap's middle lies between the middles of the two glyphs. Only gaps of lines
// that hold the word's middle row count. All in pixels of the recognised picture.
std::vector<size_t> joined_gaps(const std::vector<Glyph>& glyphs, int word_top, int word_bottom,
                                const std::vector<LayoutGap>& gaps);

}  // namespace qv::platform
