#pragma once
// How long one job may still wait for the translation services, and whether its owner has given up on it.
// Each batch gets one, so every request, pause and fallback of the batch shares a single deadline.
#include <chrono>
#include <optional>

#include "common/clock.h"
#include "platform/http_client.h"

namespace qv {

class WaitBudget {
 public:
  // No deadline and never cancelled: a single line, whose own time-outs bound it.
  WaitBudget() = default;
  WaitBudget(std::chrono::milliseconds total, CancelCheck cancelled);

  bool cancelled() const { return _cancelled && _cancelled(); }
  // Cancelled or past the deadline. A true answer is remembered: the job left something undone.
  bool spent() const;
  bool ran_out() const { return _ran_out; }
  // `timeout`, cut to the time left.
  std::chrono::milliseconds cap(std::chrono::milliseconds timeout) const;
  // Sleeps for `pause`, less when the deadline comes first or the job is cancelled meanwhile.
  void sleep_for(std::chrono::duration<double> pause) const;
  const CancelCheck& cancel_check() const { return _cancelled; }

 private:
  std::optional<SteadyClock::time_point> _deadline;
  CancelCheck _cancelled;
  mutable bool _ran_out = false;
};

}  // namespace qv
