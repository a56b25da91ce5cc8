#pragma once
// A box given by its four edges, as the layout rules use them; both edges count as inside.

namespace qv {

struct BoxRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  BoxRect grown(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  BoxRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const BoxRect&) const = default;
};

}  // namespace qv
