// The settings window under a window manager (openbox): brought back by the gear from wherever it went, and cut
// to a short screen's work area with its restore button in reach.
#include "panel/settings_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/gui/panel_tray/virtual_monitors.h"
#include "tests/support/process.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class QuietHost : public SettingsHost {
 public:
  explicit QuietHost(const fs::path& dir) : config_(dir / "settings.json"), dir_(dir) {}
  Config& config() override { return config_; }
  TextTranslator* translator() override { return nullptr; }
  void refresh_pathway_line() override {}
  void refresh_hotkey_display() override {}
  fs::path resource_dir() const override { return dir_; }

 private:
  Config config_;
  fs::path dir_;
};

class SettingsWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("settings_wm");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    std::string error;
    tk_ = tk::Interp::create("panel_settings_wm_tests", &error);
    ASSERT_TRUE(tk_) << error;
    tk_->call({"wm", "geometry", ".", "300x200+40+40"});
    pump_until([&] { return tk_->call({"winfo", "ismapped", "."}) == "1"; });
    host_ = std::make_unique<QuietHost>(dir_);
    window_ = std::make_unique<SettingsWindow>(tk_, *host_, AutoStart(dir_ / "q"));
  }
  void TearDown() override {
    window_.reset();
    host_.reset();
    tk_.reset();
    fs::remove_all(dir_);
  }
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void pump(int ms) {
    pump_until([] { return false; }, ms);
  }
  int number(const std::vector<tk::Arg>& args) { return std::atoi(tk_->call(args).c_str()); }
  // Bottom of the stacking order first, as `wm stackorder` gives it.
  bool above_main_window() {
    std::istringstream order(tk_->call({"wm", "stackorder", "."}));
    std::vector<std::string> windows;
    for (std::string w; order >> w;) windows.push_back(w);
    const auto main = std::find(windows.begin(), windows.end(), "."),
               settings = std::find(windows.begin(), windows.end(), SettingsWindow::kPath);
    return main != windows.end() && settings != windows.end() && settings > main;
  }

  fs::path dir_;
  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<QuietHost> host_;
  std::unique_ptr<SettingsWindow> window_;
};

TEST_F(SettingsWindowManagerTest, TheGearBringsTheWindowBackMinimisedOrBehind) {
  const std::string win = SettingsWindow::kPath;
  window_->_open_settings();
  ASSERT_TRUE(pump_until([&] { return tk_->call({"winfo", "ismapped", win}) == "1"; }));
  ASSERT_TRUE(pump_until([&] { return above_main_window(); }));
  struct Case {
    const char* how;
    std::function<void()> send_away;
  };
  const Case cases[] = {
      {"minimised", [&] { test::run_capture({"xdotool", "windowminimize", tk_->call({"wm", "frame", win})}); }},
      {"behind the main window",
       [&] {
         tk_->call({"wm", "attributes", win, "-topmost", 0});
         tk_->call({"raise", "."});
         tk_->call({"focus", "-force", "."});
       }},
  };
  for (const auto& c : cases) {
    c.send_away();
    ASSERT_TRUE(pump_until([&] {
      return c.how[0] == 'm' ? tk_->call({"wm", "state", win}) == "iconic" : !above_main_window();
    })) << c.how;
    window_->_open_settings();
    EXPECT_TRUE(pump_until([&] { return tk_->call({"wm", "state", win}) == "normal" && above_main_window(); }))
        << c.how << ": " << tk_->call({"wm", "state", win}) << ", " << tk_->call({"wm", "stackorder", "."});
    EXPECT_TRUE(pump_until([&] { return tk_->call({"focus"}).starts_with(win); })) << c.how << ": " << tk_->call({"focus"});
  }
}

TEST_F(SettingsWindowManagerTest, OnAShortScreenTheWindowFitsAndItsColumnScrolls) {
  test::VirtualMonitors desk({{"SHORT", {0, 0, 1024, 480}, true}});
  window_->_open_settings();
  const std::string win = SettingsWindow::kPath, restore = win + ".bottom.restore";
  ASSERT_TRUE(pump_until([&] { return tk_->call({"winfo", "ismapped", restore}) == "1"; }));
  pump(300);
  const int bottom = number({"winfo", "rooty", restore}) + number({"winfo", "height", restore});
  EXPECT_LE(bottom, 480) << "the restore button is on the screen";
  EXPECT_GE(number({"winfo", "rooty", win}), 0);
  EXPECT_LE(number({"winfo", "rooty", win}) + number({"winfo", "height", win}), 480);
  EXPECT_EQ(number({"winfo", "width", win}), 380);
  // The column is taller than what shows, and scrolls to its end.
  const std::string canvas = win + ".scroll";
  EXPECT_GT(number({"winfo", "reqheight", canvas + ".body"}), number({"winfo", "height", canvas}));
  tk_->call({canvas, "yview", "moveto", 1.0});
  pump(100);
  std::istringstream view(tk_->call({canvas, "yview"}));
  double first = 0, last = 0;
  view >> first >> last;
  EXPECT_GT(first, 0.0);
  EXPECT_DOUBLE_EQ(last, 1.0);
}

}  // namespace
}  // namespace qv
