#pragma once
// A bound on JSON nesting checked before any parser sees the text: parsing, walking and serialising a value recurse
// once per level.
#include <cstddef>
#include <string_view>

namespace qv {

// True when arrays and objects nest deeper than `max_depth`. Brackets inside strings do not count.
bool json_nests_deeper_than(std::string_view text, size_t max_depth);

}  // namespace qv
