#pragma once
// How the program keeps its own windows in order on the screen. Floats and the annotation toolbar stay on top of
// the desktop ("pinned"), but the dialogs, menus and popups of the program and its selection overlay ("covers")
// always lie above them. Windows are the screen's top-level ids; an order lists them bottom first.
#include <optional>
#include <vector>

namespace qv {

struct Restack {
  unsigned long window = 0;
  unsigned long sibling = 0;  // 0: to the very top
  bool above = false;         // directly above `sibling`, else directly below
  bool operator==(const Restack&) const = default;
};

// A cover lies over every pinned window, or only over those it names (a popup over the float it came from).
struct Cover {
  unsigned long window = 0;
  std::vector<unsigned long> over;  // empty: every pinned window
};

// Each pinned window lying above a cover over it goes directly below the lowest such cover; pinned windows that
// sink below the same cover keep their own order.
std::vector<Restack> sink_below_covers(const std::vector<unsigned long>& order,
                                       const std::vector<unsigned long>& pinned, const std::vector<Cover>& covers);

// The one move that keeps `window` on top without passing a cover: below a cover it lies above, else up to just
// under the lowest cover above it, else to the top. None when it is where it belongs, so a loop that asks every few
// milliseconds restacks nothing while nothing changes.
std::optional<Restack> keep_on_top(const std::vector<unsigned long>& order, unsigned long window,
                                   const std::vector<unsigned long>& covers);

}  // namespace qv
