#pragma once
// Durations are measured on the steady clock; only shown or sent wall-clock times use the system clock.
#include <chrono>

namespace qv {

using SteadyClock = std::chrono::steady_clock;

// Seconds on the steady clock, as a real number, for the hover state that is shared as plain atomics.
inline double steady_seconds() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

}  // namespace qv
