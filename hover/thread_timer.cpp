/*
 * One thread sleeps until the deadline that arm sets and cancel clears; both change it under the
 * mutex and wake the thread to look again. Deadline and callback change together under that lock,
 * so at most one shot is pending.
 */
#include "hover/thread_timer.h"

namespace qv {

ThreadTimer::ThreadTimer() : _thread([this] { _run(); }) {}

ThreadTimer::~ThreadTimer() {
  {
    std::lock_guard lock(_mutex);
    _quit = true;
  }
  _changed.notify_one();
  _thread.join();
}

void ThreadTimer::arm(double seconds, std::function<void()> fn) {
  {
    std::lock_guard lock(_mutex);
    // A zero or negative delay is due at once, but still runs on the timer's thread.
    _deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                         std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    _fn = std::move(fn);
  }
  _changed.notify_one();
}

void ThreadTimer::cancel() {
  {
    std::lock_guard lock(_mutex);
    _deadline.reset();
    _fn = nullptr;
  }
  _changed.notify_one();
}

void ThreadTimer::_run() {
  std::unique_lock lock(_mutex);
  while (!_quit) {
    if (!_deadline) {
      _changed.wait(lock);
      continue;
    }
    if (_changed.wait_until(lock, *_deadline) == std::cv_status::no_timeout) continue;
    // A cancel or re-arm can take the mutex just as the wait times out, so the deadline is checked
    // again before anything runs.
    if (!_deadline || SteadyClock::now() < *_deadline) continue;
    auto fn = std::move(_fn);
    _fn = nullptr;
    _deadline.reset();
    // The callback runs unlocked so it can re-arm or cancel this timer.
    lock.unlock();
    fn();
    lock.lock();
  }
}

}  // namespace qv
