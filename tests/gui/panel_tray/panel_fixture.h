#pragma once
// The Tk fixture of the tray, mini bar and start-up tip tests: a real interpreter on the test's X server, the
// main window ".", and an application stand-in that counts what it is asked to do.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "panel/panel_host.h"
#include "platform/components.h"
#include "tests/support/process.h"
#include "tk/interp.h"

namespace qv::test {

class FakeApp : public PanelHost {
 public:
  explicit FakeApp(const std::filesystem::path& settings) : config_(settings) {}
  Config& config() override { return config_; }
  TextTranslator* translator() override { return nullptr; }
  bool enabled() const override { return enabled_; }
  void toggle_enabled() override { enabled_ = !enabled_; ++toggles; }
  void start_screenshot_translation() override { ++screenshots; }
  void start_range_mark() override {}
  void enter_minimal_mode() override {}
  void rebind_float_hotkeys() override {}
  void stop() override {
    ++stops;
    if (on_stop) on_stop();
  }

  Config config_;
  bool enabled_ = false;
  int toggles = 0, screenshots = 0, stops = 0;
  std::function<void()> on_stop;
};

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("panel_tray");
    settings_ = dir_ / "settings.json";
    app_ = std::make_unique<FakeApp>(settings_);
    tk_ = shared_interp();
    ASSERT_TRUE(tk_);
    tk_->call({"wm", "geometry", ".", main_window_geometry()});
    tk_->call({"wm", "deiconify", "."});
    pump(100);
  }
  void TearDown() override {
    // Whatever a test left behind goes with it; the interpreter itself serves the whole run.
    std::istringstream children(tk_->call({"winfo", "children", "."}));
    for (std::string path; children >> path;) tk_->eval({"destroy", path});
    pump(50);
    std::filesystem::remove_all(dir_);
  }
  // A test that lets a window manager place the main window, as the program does, asks for its size alone.
  virtual std::string main_window_geometry() const { return "310x280+200+150"; }
  // One interpreter for every test, as in the program: the tray facility sets itself up once per process.
  static std::shared_ptr<tk::Interp> shared_interp() {
    static auto* interp = [] {
      // As the program does first thing: the tray host helper talks to the server from a thread of its own.
      platform::init_window_system_threads();
      return new std::shared_ptr<tk::Interp>(tk::Interp::create("panel_tray_window_tests", nullptr));
    }();
    return *interp;
  }
  void pump(int ms) {
    pump_until([] { return false; }, ms);
  }
  bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  bool mapped(const std::string& path) { return tk_->eval({"winfo", "ismapped", path}).value == "1"; }
  int number(const std::vector<tk::Arg>& args) { return std::atoi(tk_->call(args).c_str()); }
  // Real pointer input through XTEST, as a user's mouse gives it.
  static void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_capture(argv);
  }
  static void move_pointer(int x, int y) { xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }

  std::filesystem::path dir_, settings_;
  std::unique_ptr<FakeApp> app_;
  std::shared_ptr<tk::Interp> tk_;
};

}  // namespace qv::test
