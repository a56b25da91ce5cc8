#pragma once
// Integer helpers for layout rules that halve with rounding towards minus infinity.

namespace qv {

// a / b rounded down (b > 0), also for negative a, where C++ `/` would round towards zero.
constexpr int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace qv
