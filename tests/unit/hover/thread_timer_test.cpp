/*
 * Checks a one-shot timer against the real clock: arm() takes a delay in seconds and a callback,
 * runs the callback on another thread, and replaces a shot that is still pending. Each wait for an
 * expected shot is bounded at 2 s, so a missing one is reported as a failure instead of blocking
 * on its future.
 */
#include "hover/thread_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(ThreadTimer, FiresOnceOnItsOwnThreadAfterTheDelay) {
  ThreadTimer timer;
  std::promise<std::thread::id> fired;
  // The clock is read before arm(), so the time measured includes the whole delay and can't come
  // out short of 30 ms on a correct timer.
  const auto start = SteadyClock::now();
  timer.arm(0.03, [&] { fired.set_value(std::this_thread::get_id()); });
  auto result = fired.get_future();
  ASSERT_EQ(result.wait_for(2s), std::future_status::ready);
  EXPECT_GE(SteadyClock::now() - start, 30ms);
  EXPECT_NE(result.get(), std::this_thread::get_id());
}

TEST(ThreadTimer, RearmReplacesAndCancelDrops) {
  ThreadTimer timer;
  std::atomic<int> first{0};
  std::promise<void> second;
  // The first shot is due before the second, so had it survived the rearm it would already have
  // counted when the second one fires.
  timer.arm(0.02, [&] { ++first; });
  timer.arm(0.04, [&] { second.set_value(); });
  ASSERT_EQ(second.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_EQ(first, 0);

  std::atomic<int> cancelled{0};
  timer.arm(0.02, [&] { ++cancelled; });
  timer.cancel();
  // The wait runs well past the 20 ms delay, so a shot that was not cancelled would show up in the
  // count.
  std::this_thread::sleep_for(80ms);
  EXPECT_EQ(cancelled, 0);
}

// The callback arms the timer twice from the timer's own thread. A timer that held a non-recursive
// lock while running the callback, or waited there for the shot to finish, would block itself and
// never reach the third shot.
TEST(ThreadTimer, ShotMayRearmFromItsCallback) {
  ThreadTimer timer;
  std::promise<void> done;
  std::atomic<int> shots{0};
  std::function<void()> shot = [&] {
    if (++shots < 3) {
      timer.arm(0.01, shot);
    } else {
      done.set_value();
    }
  };
  timer.arm(0.01, shot);
  ASSERT_EQ(done.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_EQ(shots, 3);
}

}  // namespace
}  // namespace qv
