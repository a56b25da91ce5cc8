/*
 * Checks what callers of the Tcl/Tk wrapper rely on: arguments pass as data and are not read as
 * script, work posted from other threads runs in order on the UI thread, and cancelled or deferred
 * callbacks stay silent. One interpreter serves the whole suite, so widgets and state that a test
 * leaves behind are seen by the next one. Posts and timers need a turning event loop, so the tests
 * first arrange the work, then pump, then check.
 */
#include "tk/interp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace qv::tk {
namespace {

class InterpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    interp_ = Interp::create("tk_binding_tests", &error);
    ASSERT_TRUE(interp_) << error;
    interp_->call({"wm", "withdraw", "."});
  }
  static void TearDownTestSuite() { interp_.reset(); }

  // Runs the event loop until `done` or the time-out.
  static void pump_until(const std::function<bool()>& done, int ms = 2000) {
    // Running out of time ends the wait without a failure, so a test must still check its result
    // afterwards. A condition that stays false turns the loop for the whole of `ms`, which gives
    // unwanted callbacks time to show up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
      interp_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static std::shared_ptr<Interp> interp_;
};
std::shared_ptr<Interp> InterpTest::interp_;

TEST_F(InterpTest, DataRoundTripsThroughWidgetsUnchanged) {
  // Read as Tcl, these would do harm or change: "[exit 3]" would end the process, "$env(HOME)"
  // would be replaced and "{unbalanced" would be a syntax error.
  const std::string texts[] = {"[exit 3]", "$env(HOME)", "\"quoted\"", "{unbalanced", "two\nlines", "中文 ; exit",
                               "\\ backslash }"};
  interp_->call({"label", ".l"});
  interp_->call({"entry", ".e"});
  for (const auto& t : texts) {
    interp_->call({".l", "configure", "-text", t});
    EXPECT_EQ(interp_->call({".l", "cget", "-text"}), t);
    interp_->call({".e", "delete", "0", "end"});
    interp_->call({".e", "insert", "0", t});
    EXPECT_EQ(interp_->call({".e", "get"}), t);
  }
  interp_->call({"destroy", ".l", ".e"});
}

TEST_F(InterpTest, CallbacksReceiveBindingFieldsAsArguments) {
  std::vector<std::string> seen;
  CommandSet commands(*interp_);
  const std::string cmd = commands.add([&](const std::vector<std::string>& args) {
    seen = args;
    return std::string("ok");
  });
  EXPECT_EQ(interp_->call({cmd, "a [b]", "$c"}), "ok");
  EXPECT_EQ(seen, (std::vector<std::string>{"a [b]", "$c"}));
  const Result bad = interp_->eval({"no_such_command_here"});
  EXPECT_FALSE(bad.ok);
  // The same failure that eval reports in its Result comes back from call as an empty string.
  EXPECT_EQ(interp_->call({"no_such_command_here"}), "");
}

TEST_F(InterpTest, PostFromAnotherThreadRunsOnUiThread) {
  bool ran = false, on_ui = false;
  std::thread t([&] {
    interp_->post([&] {
      ran = true;
      on_ui = interp_->on_ui_thread();
    });
  });
  // The thread ends before the loop turns, so post must return without waiting for its function to
  // run; otherwise this join would hang.
  t.join();
  pump_until([&] { return ran; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(on_ui);
}

TEST_F(InterpTest, PostsRunInOrder) {
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 50; ++i) interp_->post([&, i] { order.push_back(i); });
  });
  t.join();
  pump_until([&] { return order.size() == 50; });
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// statm counts in pages, and its second number is the resident set: with 4096-byte pages, 1000
// pages give 4000 kB.
long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Worker threads come and go all day (a float's actions, popup translations, eager batches), each posting its
// results: a post must leave nothing behind in the posting thread, or every such thread costs memory for good.
TEST_F(InterpTest, PostsFromShortLivedThreadsLeaveNoMemoryBehind) {
  const auto threads_posting = [](int count) {
    std::atomic<int> ran{0};
    // Each thread is joined before the next starts, so the stacks of many live threads cannot
    // account for any growth.
    for (int i = 0; i < count; ++i) std::thread([&] { interp_->post([&] { ++ran; }); }).join();
    pump_until([&] { return ran == count; }, 10000);
    return ran.load();
  };
  ASSERT_EQ(threads_posting(200), 200);  // whatever the first posts set up once
  const long before = resident_kb();
  ASSERT_EQ(threads_posting(2000), 2000);
  // 4096 kB over 2000 threads allows about 2 kB for each.
  EXPECT_LT(resident_kb() - before, 4 * 1024) << "kB grown over 2000 posting threads";
}

TEST_F(InterpTest, CancelledTimerNeverFires) {
  int fired = 0, kept = 0;
  TimerSet timers(*interp_);
  const TimerId a = timers.after(20, [&] { ++fired; });
  timers.after(30, [&] { ++kept; });
  timers.cancel(a);
  {
    // The set is destroyed while its timer is still pending, which must silence the timer just as
    // cancel does.
    TimerSet gone(*interp_);
    gone.after(10, [&] { ++fired; });
  }
  pump_until([&] { return kept == 1; });
  // The 10 ms and 20 ms timers would be overdue by now; another 100 ms lets a late one show
  // itself.
  pump_until([] { return false; }, 100);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(kept, 1);
  timers.cancel(a);  // already cancelled: nothing happens
}

TEST_F(InterpTest, PhotoFromPixels) {
  const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  const int offsets[4] = {0, 1, 2, 0};
  ASSERT_TRUE(interp_->put_photo("qv_test_photo", rgb, 2, 2, 6, 3, offsets));
  EXPECT_EQ(interp_->call({"image", "width", "qv_test_photo"}), "2");
  // Two pixels of 3 bytes make a 6-byte row, so pixel (1, 1) starts at byte 1 * 6 + 1 * 3 = 9.
  EXPECT_EQ(interp_->call({"qv_test_photo", "get", "1", "1"}), "10 20 30");
}

TEST_F(InterpTest, DeferScopeHoldsPostsAndTimersUntilItEnds) {
  int posted = 0, timed = 0;
  {
    Interp::DeferScope quiet(*interp_);
    interp_->post([&] { ++posted; });
    // Without a delay the timer is due at once, so only the scope can hold it back during the
    // pumping below.
    interp_->after(0, [&] { ++timed; });
    pump_until([] { return false; }, 60);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(timed, 0);
  }
  pump_until([&] { return posted == 1 && timed == 1; });
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(timed, 1);
}

// Runs last: after shut-down began, posts are dropped and timers stay silent.
TEST_F(InterpTest, ZZ_PostAfterShutdownIsDropped) {
  bool ran = false;
  interp_->after(10, [&] { ran = true; });
  // This acts on the interpreter shared by the suite, so a test placed after this one would find
  // its own posts dropped.
  interp_->begin_shutdown();
  std::thread t([&] { interp_->post([&] { ran = true; }); });
  t.join();
  pump_until([] { return false; }, 100);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace qv::tk
