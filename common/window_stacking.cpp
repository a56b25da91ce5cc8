/*
 * Works out restacking moves from a bottom-first window list and leaves carrying them out to the
 * caller. Both functions look for the lowest cover, because a window directly below that one is
 * below all the others too.
 */
#include "common/window_stacking.h"

#include <algorithm>

namespace qv {
namespace {

bool contains(const std::vector<unsigned long>& set, unsigned long w) {
  return std::find(set.begin(), set.end(), w) != set.end();
}

// Index of the lowest cover at or above `from`, or none.
std::optional<size_t> lowest_cover(const std::vector<unsigned long>& order, const std::vector<unsigned long>& covers,
                                   size_t from) {
  for (size_t i = from; i < order.size(); ++i)
    if (contains(covers, order[i])) return i;
  return std::nullopt;
}

}  // namespace

std::vector<Restack> sink_below_covers(const std::vector<unsigned long>& order,
                                       const std::vector<unsigned long>& pinned,
                                       const std::vector<unsigned long>& covers) {
  // With order {1, 2, 3, 4}, pinned {1, 3, 4} and cover 2, window 3 goes below 2, then 4 does,
  // which leaves 1, 3, 4, 2.
  std::vector<Restack> moves;
  const auto cover = lowest_cover(order, covers, 0);
  if (!cover) return moves;
  // Bottom first: each one lands directly below the cover, on top of the ones moved before it.
  for (size_t i = *cover + 1; i < order.size(); ++i)
    if (contains(pinned, order[i])) moves.push_back({order[i], order[*cover], false});
  return moves;
}

std::optional<Restack> keep_on_top(const std::vector<unsigned long>& order, unsigned long window,
                                   const std::vector<unsigned long>& covers) {
  const auto at = std::find(order.begin(), order.end(), window);
  // A window missing from the order gets no move.
  if (at == order.end()) return std::nullopt;
  const size_t index = static_cast<size_t>(at - order.begin());
  // A cover beneath the window is dealt with first, even when other covers lie above it.
  if (const auto below = lowest_cover(order, covers, 0); below && *below < index)
    return Restack{window, order[*below], false};
  const auto above = lowest_cover(order, covers, index + 1);
  // With no cover above, the window goes to the top unless it is already last in the order.
  if (!above) return index + 1 == order.size() ? std::nullopt : std::optional<Restack>(Restack{window, 0, true});
  if (*above == index + 1) return std::nullopt;
  return Restack{window, order[*above], false};
}

}  // namespace qv
