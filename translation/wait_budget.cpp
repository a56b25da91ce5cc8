#include "translation/wait_budget.h"

#include <algorithm>
#include <thread>

namespace qv {
namespace {

// Sleeps are cut into slices this long so a cancelled job wakes soon.
constexpr auto SLICE = std::chrono::milliseconds(50);
// Less time than this left is none: a request given what was left may time out a hair before the deadline.
constexpr auto MARGIN = std::chrono::milliseconds(10);

}  // namespace

WaitBudget::WaitBudget(std::chrono::milliseconds total, CancelCheck cancelled)
    : _deadline(SteadyClock::now() + total), _cancelled(std::move(cancelled)) {}

bool WaitBudget::spent() const {
  if (cancelled() || (_deadline && SteadyClock::now() + MARGIN >= *_deadline)) _ran_out = true;
  return _ran_out;
}

std::chrono::milliseconds WaitBudget::cap(std::chrono::milliseconds timeout) const {
  if (!_deadline) return timeout;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*_deadline - SteadyClock::now());
  // At least 1 ms is returned even past the deadline, so `timeout` must not be below that: 300 ms
  // left turns 5000 into 300.
  return std::clamp(left, std::chrono::milliseconds(1), timeout);
}

void WaitBudget::sleep_for(std::chrono::duration<double> pause) const {
  auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(pause);
  if (_deadline) until = std::min(until, *_deadline);
  while (!cancelled()) {
    const auto now = SteadyClock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<SteadyClock::duration>(until - now, SLICE));
  }
}

}  // namespace qv
