/*
 * Gives each test a live translator with all it depends on, plus helpers to drive it from outside.
 * Tk and the test share one thread, so nothing on screen changes and no key or click arrives
 * unless a pump helper runs the event loop; the input helpers therefore pump after each step.
 * SetUp builds everything except the translator, which a test creates with make_translator() once
 * its backdrops are up, and TearDown takes it all apart in dependency order.
 */
#pragma once
// The screenshot translator built in-process on Xvfb with real Tesseract, a loopback translation service and a
// host that records what the translator asks of the application.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_translation_server.h"
#include "screenshot/screenshot_translator.h"
#include "tests/support/process.h"
#include "tests/support/x11_probe.h"
#include "translation/clean_display.h"

namespace qv {

// Counts calls and keeps the layers it receives; a test reads these members directly. GoogleTest
// builds a new fixture for each test, so the counts start at zero.
class RecordingHost : public ScreenshotHost {
 public:
  void on_selection_closed() override { ++selections_closed; }
  void add_range_mark_layer(std::shared_ptr<InteractLayer> layer) override { layers.push_back(std::move(layer)); }
  void clear_translate_cancel() override { ++cancel_cleared; }

  int selections_closed = 0;
  int cancel_cleared = 0;
  std::vector<std::shared_ptr<InteractLayer>> layers;
};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("screenshot_tests", &error);
    ASSERT_TRUE(tk_) << error;
    dir_ = test::make_temp_dir("screenshot");
    std::filesystem::create_directories(dir_ / "services");
    server_ = std::make_unique<FakeTranslationServer>(dir_ / "services");
    // The server has to exist before the text translator, which takes its provisioning from it.
    server_->start();
    config_ = std::make_unique<Config>(dir_ / "settings.json");
    ws_ = platform::make_window_system();
    ::testing::internal::CaptureStdout();  // the translators' start lines
    text_translator_ = std::make_shared<TextTranslator>(*config_, server_->provisioning(), dir_);
    ::testing::internal::GetCapturedStdout();
    line_front_ = std::make_unique<LineTranslator>(text_translator_, dir_);
    recognizer_ = std::make_unique<Recognizer>(*config_);
    // Hides Tk's root window, which would otherwise show up in the pixels that tests grab.
    tk_->call({"wm", "withdraw", "."});
    pump(50);
  }

  void TearDown() override {
    // Workers hold the recognizer and translators by reference: let them finish first.
    if (shot_) pump_until([&] { return !shot_->translating(); }, 20000);
    // Runs what is still queued in the event loop while the objects its callbacks may use exist.
    pump(300);
    // The translator goes first because it was given the others by reference; the interpreter goes
    // after everything that was built on it.
    shot_.reset();
    pump(50);
    recognizer_.reset();
    line_front_.reset();
    text_translator_.reset();
    server_.reset();
    tk_.reset();
    std::filesystem::remove_all(dir_);
  }

  // May be called again: the new translator is built before the old one is destroyed.
  ScreenshotTranslator& make_translator(AnnotationBinding annotations = {}) {
    shot_ = std::make_unique<ScreenshotTranslator>(ScreenshotParts{tk_, *config_, *ws_, *recognizer_, *line_front_,
                                                                   _clean_display, host_, std::move(annotations)});
    return *shot_;
  }

  // Turns the event loop about every 5 ms until the time is up, so timers due within that span
  // fire as well.
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->eval({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Tests the condition before each turn of the loop, and once more after the deadline so that a
  // change made by the last update still counts.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      tk_->eval({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  // Input through XTEST, as a user gives it; Tk sees it once the loop turns.
  void xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    test::run_capture(argv);
    pump(30);
  }
  void move(int x, int y) { xdo({"mousemove", std::to_string(x), std::to_string(y)}); }
  // Goes through the midpoint so that the button-down motion arrives in more than one step: (200,
  // 200) to (209, 500) passes (204, 350).
  void drag(Point from, Point to) {
    move(from.x, from.y);
    xdo({"mousedown", "1"});
    move(from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2);
    move(to.x, to.y);
    xdo({"mouseup", "1"});
  }

  std::string tk(const std::vector<tk::Arg>& args) { return tk_->eval(args).value; }
  int tk_int(const std::vector<tk::Arg>& args) { return std::atoi(tk(args).c_str()); }

  // A plain toplevel of one colour, standing for some application's window.
  std::string backdrop(const std::string& name, const std::string& title, Rect r, const std::string& colour) {
    const std::string path = "." + name;
    tk_->call({"toplevel", path, "-background", colour, "-width", r.width, "-height", r.height});
    // Without a window manager's frame or placement the window sits exactly at the given
    // rectangle, which the pixel checks rely on.
    tk_->call({"wm", "overrideredirect", path, 1});
    tk_->call({"wm", "title", path, title});
    tk_->call({"wm", "geometry", path,
               std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) + "+" +
                   std::to_string(r.top)});
    pump(60);
    return path;
  }

  // An RGB image of one colour.
  static Image solid(int w, int h, cv::Vec3b rgb) {
    // cv::Mat takes rows before columns, hence h first; the channels stay in RGB order, not
    // OpenCV's usual BGR.
    return Image(cv::Mat(h, w, CV_8UC3, cv::Scalar(rgb[0], rgb[1], rgb[2])));
  }

  std::shared_ptr<tk::Interp> tk_;
  std::filesystem::path dir_;
  std::unique_ptr<FakeTranslationServer> server_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<platform::WindowSystem> ws_;
  std::shared_ptr<TextTranslator> text_translator_;
  std::unique_ptr<LineTranslator> line_front_;
  std::unique_ptr<Recognizer> recognizer_;
  RecordingHost host_;
  std::unique_ptr<ScreenshotTranslator> shot_;
  test::XProbe probe_;
};

}  // namespace qv
