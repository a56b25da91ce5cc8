#pragma once
// A translation that must fit a box on screen, whatever its length: wrapped to the box's width and, where it would
// still pass the box's height, cut and ended with "…".
#include <functional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "hover/box_rect.h"
#include "hover/hover_overlay_model.h"

namespace qv {

// The size of a text as drawn, wrapped at `wrap_width` pixels (0: only at its line breaks).
using TextMeasure = std::function<ItemSize(const std::string& text, int wrap_width)>;

struct FittedText {
  std::string text;
  int wrap_width = 0;  // 0: drawn as it is
  ItemSize size;
  bool operator==(const FittedText&) const = default;
};

inline constexpr const char* kEllipsis = "…";

// The text as it fits max_width × max_height (each at least 1): as it is, else wrapped, else the longest wrapped
// start of it that fits with "…" after it (only "…" when nothing does).
FittedText fit_text(const std::string& text, int max_width, int max_height, const TextMeasure& measure);

// A text's size guessed without a measurement: every code point a square of the font's size, wrapped at
// `wrap_width` when not 0.
ItemSize estimated_size(const std::string& text, int font_size, int wrap_width);

// The usable area of the monitor that holds the box's centre (else the nearest); `fallback` for an empty list.
Rect work_area_for(const std::vector<Rect>& work_areas, const BoxRect& box, const Rect& fallback);

}  // namespace qv
