// The main window built in-process on Xvfb, inspected through Tk.
#include "panel/control_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace qv {
namespace {

class FakeHost : public PanelHost {
 public:
  Config& config() override { return config_; }
  TextTranslator* translator() override { return nullptr; }
  bool enabled() const override { return enabled_; }
  // Flips the state first and then reports it to the panel, so pressing the switch goes from
  // button to host and back to the label.
  void toggle_enabled() override {
    enabled_ = !enabled_;
    if (panel) panel->update_status(enabled_);
  }
  void start_screenshot_translation() override { ++screenshots; }
  void start_range_mark() override { ++range_marks; }
  void stop() override { ++stops; }
  void enter_minimal_mode() override { ++minimal; }
  void rebind_float_hotkeys() override {}

  // Saves must succeed: a failed one brings the settings window's rows back to the stored values.
  const std::string file = std::filesystem::temp_directory_path() / ("qv_panel_" + std::to_string(::getpid()) + ".json");
  Config config_{file};
  bool enabled_ = false;
  ControlPanel* panel = nullptr;
  int screenshots = 0, range_marks = 0, stops = 0, minimal = 0;
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("panel_window_tests", &error);
    ASSERT_TRUE(tk_) << error;
    host_.config_.set(cfg::HOTKEY_SELECT, "ctrl+f9");
    panel_ = std::make_unique<ControlPanel>(tk_, host_);
    host_.panel = panel_.get();
    tk_->call({"update"});
  }
  void TearDown() override {
    panel_.reset();
    tk_.reset();
    for (const char* suffix : {"", ".lock"}) std::filesystem::remove(host_.file + suffix);
  }
  std::string get(const std::string& path, const std::string& option) { return tk_->call({path, "cget", option}); }

  std::shared_ptr<tk::Interp> tk_;
  FakeHost host_;
  std::unique_ptr<ControlPanel> panel_;
};

// The service line starts with an arrow in front, which is gone once the line is refreshed after a
// change of pathway.
TEST_F(PanelTest, StartsOffWithTheSpecifiedLook) {
  EXPECT_EQ(tk_->call({"wm", "title", "."}), "Quorvantis Translate");
  EXPECT_EQ(tk_->call({"wm", "attributes", ".", "-topmost"}), "1");
  EXPECT_EQ(tk_->call({"wm", "resizable", "."}), "0 0");
  EXPECT_EQ(get(".card.status", "-text"), "○ 已关闭");
  EXPECT_EQ(get(".card.status", "-foreground"), "#ef5350");
  EXPECT_EQ(get(".card.service", "-text"), "→ 翻译通路: YouD翻译");
  EXPECT_EQ(get(".row1.toggle", "-text"), "▶ 开启");
  EXPECT_EQ(get(".row1.toggle", "-background"), "#4caf50");
  EXPECT_EQ(get(".hdr.title", "-text"), "岚枢翻译");
  EXPECT_EQ(tk_->call({"winfo", "height", ".hdr"}), "36");
}

TEST_F(PanelTest, StatusOperations) {
  struct Step {
    std::function<void()> act;
    const char* text;
    const char* colour;
  };
  // The order matters, as the steps share one panel and one host. update_status shows its argument
  // and leaves the host alone, so the third step falls back to off although the first showed on.
  // The last step shows off while the host still says on.
  const Step steps[] = {
      {[&] { panel_->update_status(true); }, "● 已开启", "#4caf50"},
      {[&] { panel_->show_recognizing(); }, "识别中...", "#2196f3"},
      {[&] { panel_->show_translate_idle(); }, "○ 已关闭", "#ef5350"},  // reads the host's state when it runs
      {[&] { host_.enabled_ = true; panel_->show_translate_idle(); }, "● 已开启", "#4caf50"},
      {[&] { panel_->update_status(false); }, "○ 已关闭", "#ef5350"},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(get(".card.status", "-text"), s.text);
    EXPECT_EQ(get(".card.status", "-foreground"), s.colour);
  }
  // The switch names the action it offers, not the current state, so its text and colour are the
  // opposite of the status line's: green while off, red while on.
  EXPECT_EQ(get(".row1.toggle", "-text"), "▶ 开启");
  panel_->update_status(true);
  EXPECT_EQ(get(".row1.toggle", "-text"), "⏸ 关闭");
  EXPECT_EQ(get(".row1.toggle", "-background"), "#ef5350");
  EXPECT_EQ(get(".row1.toggle", "-activebackground"), "#c62828");

  host_.config_.set(cfg::TRANSLATION_PATHWAY, "mymemory");
  // The line is rebuilt from the configured pathway. The count passed in does not appear in it.
  panel_->update_stats("12 次");
  EXPECT_EQ(get(".card.service", "-text"), "翻译通路: MMY翻译");
}

TEST_F(PanelTest, HeldButtonsShowTheirHotkeys) {
  struct Case {
    const char* name;
    std::vector<const char*> events;
    bool toggles;
  };
  const Case cases[] = {
      {"a release inside the button switches", {"<Enter>", "<ButtonPress-1>", "<ButtonRelease-1>"}, true},
      {"a release outside the button switches nothing", {"<Enter>", "<ButtonPress-1>", "<Leave>", "<ButtonRelease-1>"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.enabled_ = false;
    panel_->update_status(false);
    for (const char* event : c.events) {
      tk_->call({"event", "generate", ".row1.toggle", event});
      if (std::string(event) == "<ButtonPress-1>") EXPECT_EQ(get(".row1.toggle", "-text"), "ALT+1");
    }
    EXPECT_EQ(host_.enabled_, c.toggles);
    EXPECT_EQ(get(".row1.toggle", "-text"), c.toggles ? "⏸ 关闭" : "▶ 开启");
    tk_->call({"event", "generate", ".row1.toggle", "<Leave>"});
  }
  host_.enabled_ = false;
  panel_->update_status(false);

  tk_->call({"event", "generate", ".row2.ss", "<ButtonPress-1>"});
  EXPECT_EQ(get(".row2.ss", "-text"), "CTRL+F9");
  tk_->call({"event", "generate", ".row2.ss", "<ButtonRelease-1>"});
  EXPECT_EQ(get(".row2.ss", "-text"), "截图翻译");

  tk_->call({".row1.toggle", "invoke"});
  EXPECT_TRUE(host_.enabled_);
  EXPECT_EQ(get(".row1.toggle", "-text"), "⏸ 关闭");
  tk_->call({"event", "generate", ".row1.toggle", "<ButtonPress-1>"});
  tk_->call({"event", "generate", ".row1.toggle", "<ButtonRelease-1>"});
  EXPECT_EQ(get(".row1.toggle", "-text"), "⏸ 关闭");

  // Alt+1 while the switch is held: the colour follows at once, the label only at the release.
  tk_->call({"event", "generate", ".row1.toggle", "<ButtonPress-1>"});
  panel_->update_status(false);
  EXPECT_EQ(get(".row1.toggle", "-text"), "ALT+1");
  EXPECT_EQ(get(".row1.toggle", "-background"), "#4caf50");
  tk_->call({"event", "generate", ".row1.toggle", "<ButtonRelease-1>"});
  EXPECT_EQ(get(".row1.toggle", "-text"), "▶ 开启");
  panel_->update_status(true);
  EXPECT_EQ(get(".row1.toggle", "-text"), "⏸ 关闭") << "released: updates show again";

  tk_->call({".row2.ss", "invoke"});
  tk_->call({".row2.rm", "invoke"});
  EXPECT_EQ(host_.screenshots, 1);
  EXPECT_EQ(host_.range_marks, 1);
}

TEST_F(PanelTest, GearOpensTheSettingsWindow) {
  tk_->call({".foot.gear", "invoke"});
  EXPECT_EQ(tk_->call({"winfo", "exists", ".settings"}), "1");
  EXPECT_EQ(tk_->call({"wm", "title", ".settings"}), "⚙ 设置");
}

// Changes made in the settings window must reach the main window at once, and so must their
// undoing. The pathway and one hotkey are changed first, so that the restore has something to
// reset.
TEST_F(PanelTest, RestoringTheDefaultsInTheSettingsWindowRelabelsTheMainWindow) {
  const std::string body = ".settings.scroll.body";
  // A hotkey is visible only while its button is held, so press, read the label and release again
  // to leave the button as it was.
  auto held_label = [&](const std::string& button) {
    tk_->call({"event", "generate", button, "<ButtonPress-1>"});
    const std::string text = get(button, "-text");
    tk_->call({"event", "generate", button, "<ButtonRelease-1>"});
    return text;
  };
  tk_->call({".foot.gear", "invoke"});
  tk_->call({"update"});
  tk_->call({body + ".pathway.ctl.b1", "invoke"});
  // The button waits for a key and the next key press on the settings window becomes the toggle's
  // hotkey, so these two calls must stay in this order.
  tk_->call({body + ".hk1.btn", "invoke"});
  tk_->call({"event", "generate", ".settings", "<KeyPress>", "-keysym", "F8"});
  ASSERT_EQ(get(".card.service", "-text"), "翻译通路: MMY翻译");
  ASSERT_EQ(held_label(".row1.toggle"), "F8");

  tk_->call({".settings.bottom.restore", "invoke"});
  EXPECT_EQ(get(".card.service", "-text"), "翻译通路: YouD翻译");
  EXPECT_EQ(held_label(".row1.toggle"), "ALT+1");
  // Restoring goes back to the built-in defaults, not to the values present when the window
  // opened, so the fixture's own hotkey is replaced too.
  EXPECT_EQ(held_label(".row2.ss"), "ALT+2") << "was ctrl+f9";
}

// Switched on and then off on the same panel, so the second check shows that the white tint is
// taken back.
TEST_F(PanelTest, MinimalButtonTint) {
  panel_->_update_minimal_btn(true);
  EXPECT_EQ(get(".hdr.minimal", "-foreground"), "#ffffff");
  panel_->_update_minimal_btn(false);
  EXPECT_EQ(get(".hdr.minimal", "-foreground"), "#c8ddf0");
}

}  // namespace
}  // namespace qv
