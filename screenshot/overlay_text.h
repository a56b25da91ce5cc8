#pragma once
// One text drawn over a float: its box in unzoomed pixels of the float's region image and its font size in
// toolkit points at zoom 1.0.
#include <string>

namespace qv {

struct OverlayText {
  std::string text;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int font_size = 0;
  bool operator==(const OverlayText&) const = default;
};

}  // namespace qv
