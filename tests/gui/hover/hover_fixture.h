#pragma once
// The program, a window of known English lines and the loopback translation services, each as its own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "common/geometry.h"
#include "tests/support/process.h"
#include "tests/support/program_run.h"
#include "tests/support/x11_probe.h"

namespace qv::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The lines of the stand-in window most sessions read.
inline const std::vector<std::string> kEnglishLines = {"Open File", "Save the current document before closing",
                                                       "Export the selected pages as a portable document"};

struct TextWindow {
  int x = 0, y = 0, width = 0, height = 0;
  int line_height = 0;
  // Screen centre of line i's text start.
  int line_y(int i) const { return y + line_height * i + line_height / 2; }
};

class HoverSession : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_temp_dir("hover");
    ASSERT_TRUE(probe_.ok());
    start_services();
  }

  // The loopback services, answering from `script` (the fake server's script form) first when one is given; a
  // second call replaces the running ones. Call before start_app.
  void start_services(const std::string& script = "") {
    services_.reset();
    services_ = std::make_unique<LoopbackServices>(home_, script);
    ASSERT_TRUE(services_->ok()) << services_->output();
  }
  void TearDown() override {
    app_.reset();
    window_.reset();
    services_.reset();
    fs::remove_all(home_);
  }

  // A settings file with the given members, as a user would leave it.
  void write_settings(const std::string& members) { test::write_settings(home_, "{" + members + "}"); }

  TextWindow show_text_window(int x, int y, const std::vector<std::string>& lines) {
    window_ = start_text_window(x, y, lines, home_ / "window.log");
    EXPECT_TRUE(window_->wait_for_output("ready", 10s));
    std::smatch m;
    const std::string out = window_->output();
    std::regex_search(out, m, std::regex("ready (\\d+) (\\d+)"));
    TextWindow w{x, y, std::stoi(m[1]), std::stoi(m[2]), 0};
    w.line_height = w.height / int(lines.size());
    return w;
  }

  void start_app() {
    app_ = start_program(services_->program_env(home_), home_ / "app.log");
    ASSERT_TRUE(probe_.wait_for_window("Quorvantis Translate", 20000)) << app_->output();
  }
  // The common start: settings with `members`, the English lines at x, y, then the program.
  TextWindow start_over_lines(const std::string& members, int x = 360, int y = 340) {
    write_settings(members);
    const TextWindow w = show_text_window(x, y, kEnglishLines);
    start_app();
    return w;
  }

  void key(const std::string& k) { run_capture({"xdotool", "key", k}); }
  // A hotkey, then the time what it switches on or off takes to settle.
  void key(const std::string& k, std::chrono::milliseconds settle) {
    key(k);
    std::this_thread::sleep_for(settle);
  }
  void move(int x, int y) { run_capture({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }
  // A pointer travelling in `steps` moves, each one seen by the hook (it skips moves under 50 ms apart).
  void travel(Point from, Point to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      std::this_thread::sleep_for(70ms);
    }
  }
  void drag(Point from, Point to) {
    move(from.x, from.y);
    run_capture({"xdotool", "mousedown", "1"});
    travel(from, to, 6);
    run_capture({"xdotool", "mouseup", "1"});
  }
  // A quick drag in five moves, as a hand pulls out a selection.
  void sweep(int x1, int y1, int x2, int y2) {
    move(x1, y1);
    run_capture({"xdotool", "mousedown", "1"});
    for (int i = 1; i <= 5; ++i) move(x1 + (x2 - x1) * i / 5, y1 + (y2 - y1) * i / 5);
    run_capture({"xdotool", "mouseup", "1"});
  }
  size_t output_count(const std::string& text) const {
    const std::string out = app_->output();
    size_t n = 0;
    for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
    return n;
  }

  // Waits until the console shows `text` `count` times in all.
  bool wait_output_count(const std::string& text, size_t count, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (output_count(text) >= count) return true;
      std::this_thread::sleep_for(25ms);
    }
    return false;
  }

  // Polls a screen rectangle until `pred` holds for its pixels.
  bool wait_pixels(int x, int y, int w, int h, const std::function<bool(const std::vector<uint32_t>&)>& pred,
                   std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred(probe_.grab(x, y, w, h))) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  fs::path home_;
  XProbe probe_;
  std::unique_ptr<LoopbackServices> services_;
  std::unique_ptr<ChildProcess> window_, app_;
};

}  // namespace qv::test
