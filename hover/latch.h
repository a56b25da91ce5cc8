#pragma once
// A one-way gate: one thread opens it, another waits for that with a bound.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qv {

class Latch {
 public:
  void open() {
    std::lock_guard lock(_mutex);
    _open = true;
    _cv.notify_all();
  }
  // True when it was opened within `timeout`.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    return _cv.wait_for(lock, timeout, [this] { return _open; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _open = false;
};

}  // namespace qv
