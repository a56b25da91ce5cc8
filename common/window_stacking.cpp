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
                                       const std::vector<unsigned long>& pinned, const std::vector<Cover>& covers) {
  std::vector<unsigned long> now = order;  // the order as the moves so far leave it
  auto index = [&](unsigned long w) { return static_cast<size_t>(std::find(now.begin(), now.end(), w) - now.begin()); };
  std::vector<Restack> moves;
  // Bottom first: each one lands directly below its cover, on top of the ones moved there before it.
  for (unsigned long w : order) {
    if (!contains(pinned, w)) continue;
    std::optional<size_t> lowest;
    for (const Cover& c : covers)
      if (const size_t i = index(c.window); i < now.size() && (c.over.empty() || contains(c.over, w)))
        lowest = std::min(i, lowest.value_or(i));
    const size_t at = index(w);
    if (!lowest || at < *lowest) continue;
    const unsigned long sibling = now[*lowest];
    now.erase(now.begin() + static_cast<long>(at));
    now.insert(now.begin() + static_cast<long>(index(sibling)), w);
    moves.push_back({w, sibling, false});
  }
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
