#pragma once
// A one-shot timer served by its own thread; shots may re-arm it from inside their callback.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/clock.h"
#include "hover/one_shot_timer.h"

namespace qv {

class ThreadTimer : public OneShotTimer {
 public:
  ThreadTimer();
  // Joins the thread; a shot that is running finishes first.
  ~ThreadTimer() override;
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

  void arm(double seconds, std::function<void()> fn) override;
  void cancel() override;

 private:
  void _run();

  std::mutex _mutex;
  std::condition_variable _changed;
  std::optional<SteadyClock::time_point> _deadline;
  std::function<void()> _fn;
  bool _quit = false;
  std::thread _thread;
};

}  // namespace qv
