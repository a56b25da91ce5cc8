#pragma once
// The settle timer's shape: one pending shot at most, re-armed or cancelled from any thread.
#include <functional>

namespace qv {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Replaces any pending shot: `fn` runs once, `seconds` from now, on the timer's own thread.
  virtual void arm(double seconds, std::function<void()> fn) = 0;
  // Drops the pending shot. Never waits for a shot that is already running.
  virtual void cancel() = 0;
};

}  // namespace qv
