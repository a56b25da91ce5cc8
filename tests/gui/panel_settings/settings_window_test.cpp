// The settings window built in-process on Xvfb and driven through its widgets, key events and real XTEST keys;
// results are read back from Config, the saved settings file and the widgets.
#include "panel/settings_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "common/utf8.h"
#include "panel/autostart.h"
#include "panel/hotkey_capture.h"
#include "tests/gui/panel_tray/virtual_monitors.h"
#include "tests/support/process.h"
#include "translation/text_translator.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Tk path prefix of the settings rows. `ctl` and `hk` append a row name to it, so a renamed frame
// in the window breaks nearly every test here at once.
const std::string kBody = ".settings.scroll.body";
constexpr const char* kSelectedBg = "#4a90d9";

// Stands in for the main window. Besides counting refreshes, it copies the setting at the moment
// of each call, so a test can tell whether the new value was already in Config when the host was
// told.
class FakeHost : public SettingsHost {
 public:
  // `translator_` is handed `config_`, and members are built in declaration order, so `config_`
  // must stay declared first. All paths lie under the test's own directory.
  explicit FakeHost(const fs::path& dir)
      : config_(dir / "settings.json"), translator_(config_, Provisioning{}, dir), resources_(dir / "resources") {}
  Config& config() override { return config_; }
  TextTranslator* translator() override { return &translator_; }
  void refresh_pathway_line() override {
    ++pathway_refreshes;
    pathway_at_refresh = config_.get(cfg::TRANSLATION_PATHWAY);
  }
  void refresh_hotkey_display() override {
    // The count and the copy come before the throw, so a failing refresh is still recorded.
    ++hotkey_refreshes;
    toggle_at_refresh = config_.get(cfg::HOTKEY_TOGGLE);
    if (fail_refresh) throw std::runtime_error("no float to bind");
  }
  fs::path resource_dir() const override { return resources_; }

  Config config_;
  TextTranslator translator_;
  fs::path resources_;
  int pathway_refreshes = 0, hotkey_refreshes = 0;
  std::string pathway_at_refresh, toggle_at_refresh;
  // Makes `refresh_hotkey_display` throw, to show that a capture ends properly even when the host
  // fails.
  bool fail_refresh = false;
};

// Gives each test a fresh directory, interpreter, host and window. The window is built but not
// shown: a test first sets whatever Config values it needs, then calls `open`, which builds the
// widgets from them.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("settings_window");
    ASSERT_FALSE(dir_.empty());
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    std::string error;
    tk_ = tk::Interp::create("panel_settings_gui_tests", &error);
    // A fatal failure here makes gtest skip the test body, so the tests may use `tk_` without
    // checking it.
    ASSERT_TRUE(tk_) << error;
    host_ = std::make_unique<FakeHost>(dir_);
    // The space in "my apps" is deliberate: the autostart test checks that the path is quoted in
    // the written entry.
    window_ = std::make_unique<SettingsWindow>(tk_, *host_, AutoStart(dir_ / "my apps" / "quorvantis"));
  }
  // Users go before what they use: the window refers to the host and the interpreter. The
  // directory is removed last, once the host's Config, whose settings file lies in it, is gone.
  void TearDown() override {
    window_.reset();
    host_.reset();
    tk_.reset();
    fs::remove_all(dir_);
  }

  // Focus is forced because Tk delivers key events through the focus window. The first `settle`
  // lets the window finish building, the second lets the focus change take effect.
  void open() {
    window_->_open_settings();
    settle();
    tk_->call({"focus", "-force", ".settings"});
    settle();
  }
  void settle() {
    // Handles pending events and idle work, so layout and redraws are done on return. It does not
    // wait for timers that are not yet due; `pump` is for those.
    tk_->call({"update"});
  }
  // Lets timers run for `ms` milliseconds.
  void pump(int ms) {
    // The steady clock keeps the wait right if the system time changes. The short sleep between
    // updates avoids spinning while events keep flowing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Colours and texts come back exactly as the widget was given them, so comparisons against the
  // result are case-sensitive.
  std::string get(const std::string& path, const std::string& option) { return tk_->call({path, "cget", option}); }
  // For example, `ctl("size", "w")` gives ".settings.scroll.body.size.ctl.w".
  std::string ctl(const std::string& row, const std::string& part) { return kBody + "." + row + ".ctl." + part; }
  // Runs the widget's command directly, without pointer events, so it also works for rows scrolled
  // out of view.
  void invoke(const std::string& path) {
    tk_->call({path, "invoke"});
    settle();
  }
  // Replaces the text through the widget command, not through key events. Tests apply the value
  // afterwards by invoking the row's "ok" button.
  void type(const std::string& entry, const std::string& text) {
    tk_->call({entry, "delete", 0, "end"});
    tk_->call({entry, "insert", 0, text});
  }
  // The index of the selected button of a segmented row, -1 when none is.
  int selected(const std::string& row) {
    // Walks b0, b1 and so on until a button does not exist, which is the only way out of the loop.
    // A selected button is recognised by its white text. With "large" chosen in the preset row, b3
    // is white, the walk ends at the missing b5 and the result is 3.
    int found = -1;
    for (int i = 0;; ++i) {
      const std::string b = ctl(row, "b" + std::to_string(i));
      if (tk_->call({"winfo", "exists", b}) != "1") return found;
      if (get(b, "-foreground") == "#FFFFFF" || get(b, "-foreground") == "#ffffff") {
        // Not fatal: the walk goes on and returns the last white button, so the caller's own check
        // still reports its index.
        EXPECT_EQ(found, -1) << row << " has two selected buttons";
        found = i;
      }
    }
  }
  // A value as the saved file gives it back.
  template <class T>
  T saved(Key<T> key) {
    // A fresh Config reads the file from scratch, so the result cannot come from the values the
    // window holds in memory.
    Config c(dir_ / "settings.json");
    c.load_user_config();
    return c.get(key);
  }
  // Looks a setting up by name, for tables of cases that mix keys. It works for string settings
  // only: `std::get` throws if the value has another type.
  std::string saved(const char* name) {
    Config c(dir_ / "settings.json");
    c.load_user_config();
    return std::get<std::string>(*c.get_value(name));
  }
  // Each test starts in a new directory, so the file's existence proves that something was saved
  // during this test.
  bool file_written() { return fs::exists(dir_ / "settings.json"); }
  Config& config() { return host_->config_; }
  // Rows count from 1 while `hotkey_defs()` counts from 0, so row 1 shows definition 0.
  std::string hk(int row, const std::string& part) { return kBody + ".hk" + std::to_string(row) + "." + part; }
  // Sends a synthetic key press to the window. `state` is the X modifier mask: 1 is Shift, 4 is
  // Control, 8 is Alt, so `press("q", 8)` is captured as "alt+q". An earlier press of a modifier
  // key does not carry over; the mask has to be given with the key.
  void press(const std::string& keysym, int state = 0) {
    tk_->call({"event", "generate", ".settings", "<KeyPress>", "-keysym", keysym, "-state", state});
    settle();
  }

  // Holds settings.json, the "xdg" directory the autostart entry goes to, and the resource path.
  fs::path dir_;
  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<FakeHost> host_;
  std::unique_ptr<SettingsWindow> window_;
};

TEST_F(SettingsWindowTest, OpensCentredAndASecondClickOnlyBringsItForward) {
  open();
  EXPECT_EQ(tk_->call({"wm", "title", ".settings"}), "⚙ 设置");
  // (1280 - 380) / 2 = 450 and (800 - 540) / 2 = 130.
  EXPECT_EQ(tk_->call({"wm", "geometry", ".settings"}), "380x540+450+130");  // on the 1280x800 test screen
  EXPECT_EQ(tk_->call({"wm", "resizable", ".settings"}), "0 0");
  EXPECT_EQ(tk_->call({"wm", "attributes", ".settings", "-topmost"}), "1");

  // The X window id would differ if the window had been destroyed and created again.
  const std::string id = tk_->call({"winfo", "id", ".settings"});
  // A rebuild would put the button's own label back, so a surviving marker proves that the widgets
  // were left alone.
  tk_->call({ctl("preset", "b0"), "configure", "-text", "marker"});
  window_->_open_settings();
  settle();
  EXPECT_EQ(tk_->call({"winfo", "id", ".settings"}), id);
  EXPECT_EQ(get(ctl("preset", "b0"), "-text"), "marker") << "nothing was rebuilt";
  EXPECT_EQ(tk_->call({"focus"}), ".settings");

  // The close button; the next click builds afresh from the current settings.
  tk_->call({tk_->call({"wm", "protocol", ".settings", "WM_DELETE_WINDOW"})});
  settle();
  EXPECT_FALSE(window_->is_open());
  // The wheel binding sits on "all", which outlives the window, so closing has to remove it or
  // later wheel events would address a destroyed widget.
  EXPECT_EQ(tk_->call({"bind", "all", "<MouseWheel>"}), "");
  // Changed while the window is closed, so only a build from the current settings can show it:
  // "large" is button 3.
  config().set(cfg::RANGE_MODE, "large");
  open();
  EXPECT_TRUE(window_->is_open());
  EXPECT_EQ(get(ctl("preset", "b0"), "-text"), "单行");
  EXPECT_EQ(selected("preset"), 3);
  EXPECT_EQ(tk_->call({"wm", "attributes", ".settings", "-topmost"}), "1");
}

TEST_F(SettingsWindowTest, OpensCentredOnThePrimaryMonitor) {
  // Must be in place before `open`, since the position is worked out on opening. The right-hand
  // monitor is the primary one and starts at (640, 100).
  test::VirtualMonitors desk({{"LEFT", {0, 0, 640, 800}, false}, {"RIGHT", {640, 100, 640, 700}, true}});
  open();
  // 640 + (640 - 380) / 2 = 770 and 100 + (700 - 540) / 2 = 180, so the monitor's own offset
  // counts as well as its size.
  EXPECT_EQ(tk_->call({"wm", "geometry", ".settings"}), "380x540+770+180");
}

TEST_F(SettingsWindowTest, OpeningShowsTheCurrentSettings) {
  // Differs from the first button's colour only in letter case, and that button is still expected
  // to show as selected.
  config().set(cfg::TOOLTIP_FG, "#e53935");  // not exactly any colour's string
  config().set(cfg::YOUDAO_DOMAIN, "law");
  config().set(cfg::TRANSLATION_PATHWAY, "mymemory");
  config().set(cfg::INDICATOR_MODE, "dots");
  config().set(cfg::SMART_EXTEND_PX, 50);
  open();
  EXPECT_EQ(selected("colour"), 0);
  EXPECT_EQ(get(ctl("colour", "b0"), "-background"), "#E53935");
  EXPECT_EQ(get(ctl("colour", "b1"), "-foreground"), "#2196F3");
  // The stored "law" is displayed with the label that belongs to "general".
  EXPECT_EQ(get(ctl("domain", "menu"), "-text"), "通用");
  EXPECT_EQ(selected("pathway"), 1);
  EXPECT_EQ(selected("indicator"), 1);
  EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), "400");
  EXPECT_EQ(tk_->call({ctl("size", "h"), "get"}), "300");
  EXPECT_EQ(get(ctl("size", "label"), "-text"), "400×300");
  // The total is the capture width plus the extension on both sides: 400 + 2 * 50 = 500.
  EXPECT_EQ(get(ctl("extension", "total"), "-text"), "总宽500px");
  EXPECT_EQ(get(ctl("font", "size"), "-text"), "10");
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "ALT+1");
  EXPECT_FALSE(file_written()) << "opening saves nothing";
}

TEST_F(SettingsWindowTest, ChoiceRowsWriteTheirKeyAndSave) {
  open();
  struct Case {
    const char* row;
    int button;
    const char* key;
    const char* value;
  };
  // Each case names a button other than the one for the default, so a click that did nothing would
  // be noticed.
  const Case cases[] = {
      {"indicator", 2, "INDICATOR_MODE", "silent"},      {"extend", 1, "RANGE_EXTEND_MODE", "smart"},
      {"colour", 2, "TOOLTIP_FG", "#FF69B4"},            {"position", 1, "RESULT_POSITION", "upper"},
      {"display", 1, "DISPLAY_MODE", "mask"},            {"mask", 2, "MASK_BG_COLOR", "lightblue"},
      {"interact", 2, "RANGE_INTERACT_MODE", "dot"},     {"close", 1, "CLOSE_BUTTON_ACTION", "exit"},
  };
  for (const auto& c : cases) {
    invoke(ctl(c.row, "b" + std::to_string(c.button)));
    EXPECT_EQ(std::get<std::string>(*config().get_value(c.key)), c.value) << c.row;
    // Checked against the file after each click, because every choice is saved on its own and not
    // when the window closes.
    EXPECT_EQ(saved(c.key), c.value) << c.row << " saved";
    EXPECT_EQ(selected(c.row), c.button) << c.row;
  }
  // The colour case ran in the middle of the table; the preview keeps that colour because no later
  // case touches it.
  EXPECT_EQ(get(ctl("font", "preview"), "-foreground"), "#FF69B4");

  // Picks the entry at index 1, the second one, from the menu attached to the domain button.
  tk_->call({ctl("domain", "menu.m"), "invoke", 1});
  settle();
  EXPECT_EQ(config().get(cfg::YOUDAO_DOMAIN), "computers");
  EXPECT_EQ(saved(cfg::YOUDAO_DOMAIN), "computers");
  EXPECT_EQ(get(ctl("domain", "menu"), "-text"), "计算机");
}

TEST_F(SettingsWindowTest, PathwaySwitchesTheTranslatorAtOnceButNotAcrossARestart) {
  open();
  // Captured around the click only, so the message looked for must come from the switch itself.
  testing::internal::CaptureStdout();
  invoke(ctl("pathway", "b1"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[翻译] 使用 MyMemory"), std::string::npos) << out;
  EXPECT_EQ(host_->translator_.service_name, "mymemory");
  EXPECT_EQ(config().get(cfg::TRANSLATION_PATHWAY), "mymemory");
  // One click writes two settings: the pathway and the translation service.
  EXPECT_EQ(config().get(cfg::TRANSLATION_SERVICE), "mymemory");
  EXPECT_EQ(host_->pathway_refreshes, 1);
  EXPECT_EQ(saved(cfg::TRANSLATION_PATHWAY), "youdao") << "loading reads mymemory as youdao";

  invoke(ctl("pathway", "b0"));
  EXPECT_EQ(host_->translator_.service_name, "youdao");
  EXPECT_EQ(host_->pathway_refreshes, 2);
}

TEST_F(SettingsWindowTest, TypedSizesAreClampedAndLeaveTheSizedPreset) {
  open();
  // One value lies below the range and one above it, so both limits show in a single click: 50
  // becomes 100 and 5000 becomes 1000.
  type(ctl("size", "w"), "50");
  type(ctl("size", "h"), "5000");
  invoke(ctl("size", "ok"));
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_WIDTH), 100);
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_HEIGHT), 1000);
  EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), "100");
  EXPECT_EQ(tk_->call({ctl("size", "h"), "get"}), "1000");
  EXPECT_EQ(get(ctl("size", "label"), "-text"), "100×1000");
  // The clamped width is used, not the typed one: 100 + 2 * 120 = 340.
  EXPECT_EQ(get(ctl("extension", "total"), "-text"), "总宽340px");
  EXPECT_EQ(config().get(cfg::RANGE_MODE), "custom");
  // Button 4 is "custom", the last of the preset row.
  EXPECT_EQ(selected("preset"), 4);
  EXPECT_EQ(saved(cfg::RANGE_CAPTURE_HEIGHT), 1000);

  // "自定义" stays even on a preset's size.
  type(ctl("size", "w"), "400");
  type(ctl("size", "h"), "300");
  invoke(ctl("size", "ok"));
  EXPECT_EQ(config().get(cfg::RANGE_MODE), "custom");
  EXPECT_EQ(selected("preset"), 4);

  // A sized preset sets mode, width and height together, and the entries and both labels must
  // follow: 500 + 2 * 120 = 740 for the total.
  invoke(ctl("preset", "b3"));
  EXPECT_EQ(config().get(cfg::RANGE_MODE), "large");
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_WIDTH), 500);
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_HEIGHT), 600);
  EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), "500");
  EXPECT_EQ(get(ctl("size", "label"), "-text"), "500×600");
  EXPECT_EQ(get(ctl("extension", "total"), "-text"), "总宽740px");
  EXPECT_EQ(saved(cfg::RANGE_MODE), "large");

  invoke(ctl("preset", "b4"));
  EXPECT_EQ(config().get(cfg::RANGE_MODE), "custom");
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_WIDTH), 500) << "custom has no size of its own";
}

TEST_F(SettingsWindowTest, EntriesThatAreNotWholeNumbersChangeNothing) {
  open();
  type(ctl("size", "w"), "abc");
  // The height is valid by itself, yet it must not be applied while the width is not a number: the
  // two are taken together or not at all.
  type(ctl("size", "h"), "700");
  invoke(ctl("size", "ok"));
  type(ctl("extension", "value"), "1.5");
  invoke(ctl("extension", "ok"));
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_WIDTH), 400);
  EXPECT_EQ(config().get(cfg::RANGE_CAPTURE_HEIGHT), 300);
  EXPECT_EQ(config().get(cfg::SMART_EXTEND_PX), 120);
  EXPECT_EQ(get(ctl("size", "label"), "-text"), "400×300");
  EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), "abc") << "the entry keeps the typed text";
  EXPECT_FALSE(file_written());

  // Negative but a whole number, so it is accepted and clamped to 0, unlike "1.5" above. The total
  // then equals the plain width, 400.
  type(ctl("extension", "value"), "-5");
  invoke(ctl("extension", "ok"));
  EXPECT_EQ(config().get(cfg::SMART_EXTEND_PX), 0);
  EXPECT_EQ(tk_->call({ctl("extension", "value"), "get"}), "0");
  EXPECT_EQ(get(ctl("extension", "total"), "-text"), "总宽400px");
  EXPECT_EQ(saved(cfg::SMART_EXTEND_PX), 0);
}

TEST_F(SettingsWindowTest, FontSizeStaysWithinItsLimitsAndAlwaysSaves) {
  // Starting at 14 puts the upper limit of 15 one click away; the second click meets the clamp.
  config().set(cfg::TOOLTIP_FONT_SIZE, 14);
  open();
  invoke(ctl("font", "plus"));
  EXPECT_EQ(config().get(cfg::TOOLTIP_FONT_SIZE), 15);
  // The first click already saved the file. Removing it makes the next check prove that the second
  // click saved again.
  fs::remove(dir_ / "settings.json");
  invoke(ctl("font", "plus"));
  EXPECT_EQ(config().get(cfg::TOOLTIP_FONT_SIZE), 15);
  EXPECT_TRUE(file_written()) << "saved even when the clamp left the size unchanged";
  EXPECT_EQ(get(ctl("font", "size"), "-text"), "15");
  // Tk returns the font as a Tcl list, so the family name is in braces because it contains spaces.
  EXPECT_EQ(get(ctl("font", "preview"), "-font"), "{Microsoft YaHei} 15");
  invoke(ctl("font", "minus"));
  EXPECT_EQ(saved(cfg::TOOLTIP_FONT_SIZE), 14);
}

// The settings file became read-only (a failed save of any cause looks the same to the window).
TEST_F(SettingsWindowTest, AFailedSaveSaysSoInTheWindowAndEveryRowShowsWhatIsStored) {
  open();
  invoke(ctl("preset", "b3"));
  ASSERT_EQ(saved(cfg::RANGE_MODE), "large");
  const fs::path file = dir_ / "settings.json";
  ::chmod(file.c_str(), 0444);
  const std::string status = ".settings.bottom.status";
  EXPECT_EQ(get(status, "-text"), "");
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"preset", [&] { invoke(ctl("preset", "b1")); }},
      {"font size", [&] { invoke(ctl("font", "plus")); }},
      {"colour", [&] { invoke(ctl("colour", "b1")); }},
      {"pathway", [&] { invoke(ctl("pathway", "b1")); }},
      {"typed size", [&] {
         type(ctl("size", "w"), "640");
         invoke(ctl("size", "ok"));
       }},
      {"hotkey", [&] {
         invoke(hk(1, "btn"));
         press("F7");
       }},
  };
  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tk_->call({status, "configure", "-text", ""});
    c.act();
    const std::string shown = get(status, "-text");
    EXPECT_EQ(shown, std::string("保存设置失败: ") + std::strerror(EACCES));
    EXPECT_EQ(tk_->call({"winfo", "ismapped", status}), "1");
    EXPECT_EQ(config().get(cfg::RANGE_MODE), "large");
    EXPECT_EQ(selected("preset"), 3);
    EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), "500");
    EXPECT_EQ(get(ctl("font", "size"), "-text"), "10");
    EXPECT_EQ(selected("colour"), 0);
    EXPECT_EQ(selected("pathway"), 0);
    EXPECT_EQ(host_->translator_.service_name, "youdao");
    EXPECT_EQ(get(hk(1, "btn"), "-text"), "ALT+1");
    EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "alt+1");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("[设置] 保存设置失败: "), out.rfind("[设置] 保存设置失败: ")) << "one line for one cause:\n" << out;
  EXPECT_EQ(saved(cfg::RANGE_MODE), "large");

  ::chmod(file.c_str(), 0644);
  invoke(ctl("preset", "b1"));
  EXPECT_EQ(get(status, "-text"), "") << "a good save clears the line";
  EXPECT_EQ(saved(cfg::RANGE_MODE), "small");
}

TEST_F(SettingsWindowTest, RestoreDefaultsBringsEveryRowAndTheTranslatorToTheRestoredSettings) {
  // Moves many rows away from their defaults first, some through Config before opening and some
  // through the widgets after it, so that a row left out by the restore shows.
  config().set(cfg::RANGE_CAPTURE_WIDTH, 800);
  config().set(cfg::RANGE_MODE, "custom");
  config().set(cfg::TOOLTIP_FONT_SIZE, 13);
  config().set(cfg::MASK_BG_COLOR, "blue");
  config().set(cfg::RANGE_EXTEND_MODE, "smart");
  config().set(cfg::YOUDAO_DOMAIN, "finance");
  config().set(cfg::SMART_EXTEND_PX, 60);
  open();
  invoke(ctl("pathway", "b1"));
  invoke(ctl("close", "b1"));
  invoke(ctl("colour", "b1"));
  invoke(kBody + ".autostart");  // the entry now exists: the restored AUTO_START follows it
  invoke(hk(1, "btn"));
  press("F8");
  // Leaves row 12 with a visible conflict warning, which the restore has to take away along with
  // the key.
  invoke(hk(12, "btn"));
  press("q", 8);  // conflicts with row 8
  // Confirms that the changes really took hold; otherwise the checks after the restore could pass
  // without it doing anything.
  ASSERT_EQ(config().get(cfg::HOTKEY_TOGGLE), "f8");
  ASSERT_EQ(host_->translator_.service_name, "mymemory");
  // The clicks above already caused refreshes, so the later checks count from here and expect
  // exactly one more of each.
  const int pathway_refreshes = host_->pathway_refreshes, hotkey_refreshes = host_->hotkey_refreshes;

  invoke(".settings.bottom.restore");

  struct SegRow {
    const char* row;
    const char* key;
    std::vector<std::string> values;  // in button order
  };
  const SegRow rows[] = {
      {"pathway", "TRANSLATION_PATHWAY", {"youdao", "mymemory"}},
      {"indicator", "INDICATOR_MODE", {"spinner", "dots", "silent"}},
      {"preset", "RANGE_MODE", {"word", "small", "medium", "large", "custom"}},
      {"extend", "RANGE_EXTEND_MODE", {"fixed", "smart"}},
      {"colour", "TOOLTIP_FG", {"#E53935", "#2196F3", "#FF69B4"}},
      {"position", "RESULT_POSITION", {"right", "upper", "overlay"}},
      {"display", "DISPLAY_MODE", {"transparent", "mask"}},
      {"mask", "MASK_BG_COLOR", {"black", "lightgray", "lightblue", "blue"}},
      {"interact", "RANGE_INTERACT_MODE", {"auto", "highlight", "dot"}},
      {"close", "CLOSE_BUTTON_ACTION", {"minimize", "exit"}},
  };
  // Compares each row with what Config now holds instead of with fixed defaults, so a changed
  // default does not break the test. For instance, a preset of "medium" must show button 2.
  for (const auto& r : rows) {
    const std::string value = std::get<std::string>(*config().get_value(r.key));
    const auto it = std::find(r.values.begin(), r.values.end(), value);
    // Fatal because the index below would be meaningless for a value that has no button.
    ASSERT_NE(it, r.values.end()) << r.row << " holds " << value;
    EXPECT_EQ(selected(r.row), it - r.values.begin()) << r.row << " shows " << value;
  }
  const int width = config().get(cfg::RANGE_CAPTURE_WIDTH), height = config().get(cfg::RANGE_CAPTURE_HEIGHT);
  const int extension = config().get(cfg::SMART_EXTEND_PX);
  EXPECT_EQ(tk_->call({ctl("size", "w"), "get"}), std::to_string(width));
  EXPECT_EQ(tk_->call({ctl("size", "h"), "get"}), std::to_string(height));
  EXPECT_EQ(get(ctl("size", "label"), "-text"), std::to_string(width) + "×" + std::to_string(height));
  EXPECT_EQ(tk_->call({ctl("extension", "value"), "get"}), std::to_string(extension));
  EXPECT_EQ(get(ctl("extension", "total"), "-text"), "总宽" + std::to_string(width + 2 * extension) + "px");
  EXPECT_EQ(get(ctl("font", "size"), "-text"), std::to_string(config().get(cfg::TOOLTIP_FONT_SIZE)));
  EXPECT_EQ(get(ctl("font", "preview"), "-foreground"), config().get(cfg::TOOLTIP_FG));
  EXPECT_EQ(get(ctl("domain", "menu"), "-text"), "通用");
  EXPECT_EQ(config().get(cfg::YOUDAO_DOMAIN), "general");
  // Every hotkey row is checked, changed or not: its label is the stored string in upper case, its
  // colour is the normal one and its warning is hidden.
  for (int i = 0; i < 19; ++i) {
    const HotkeyDef& def = hotkey_defs()[static_cast<size_t>(i)];
    EXPECT_EQ(get(hk(i + 1, "btn"), "-text"), utf8::ascii_upper(config().get(def.key))) << def.display_name;
    EXPECT_EQ(get(hk(i + 1, "btn"), "-foreground"), "#4a90d9") << def.display_name;
    EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(i + 1, "conflict")}), "0") << def.display_name;
  }
  // The Tcl variable behind the checkbox.
  EXPECT_EQ(tk_->call({"set", "::qv_settings_autostart"}), "1");
  EXPECT_TRUE(config().get(cfg::AUTO_START)) << "read from the autostart entry, not reset";
  EXPECT_TRUE(saved(cfg::AUTO_START));
  EXPECT_EQ(saved(cfg::HOTKEY_TOGGLE), "alt+1");

  // The translator and the main window follow, and saw the restored values when they were told.
  EXPECT_EQ(host_->translator_.service_name, "youdao");
  EXPECT_EQ(host_->pathway_refreshes, pathway_refreshes + 1);
  EXPECT_EQ(host_->hotkey_refreshes, hotkey_refreshes + 1);
  // These copies were taken inside the refresh calls, so they show that the settings were restored
  // before the host was told.
  EXPECT_EQ(host_->toggle_at_refresh, "alt+1");
  EXPECT_EQ(host_->pathway_at_refresh, "youdao");

  // A cancelled capture puts back the restored string, not the one captured before.
  invoke(hk(1, "btn"));
  press("Escape");
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "ALT+1");
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "alt+1");
}

TEST_F(SettingsWindowTest, RestoreDefaultsWithoutAnAutostartEntryLeavesItOff) {
  // Config claims autostart is on while the directory holds no entry; the restore must go by the
  // entry and turn the setting off.
  config().set(cfg::AUTO_START, true);  // stale: no entry exists
  open();
  invoke(".settings.bottom.restore");
  EXPECT_FALSE(config().get(cfg::AUTO_START));
  EXPECT_EQ(tk_->call({"set", "::qv_settings_autostart"}), "0");
  EXPECT_FALSE(fs::exists(dir_ / "xdg" / "autostart" / "QuorvantisTranslate.desktop")) << "the entry is not touched";
}

TEST_F(SettingsWindowTest, KeysDuringCaptureReachNoOtherWidget) {
  open();
  const std::string extension_entry = ctl("extension", "value");
  auto real_key = [&](const char* keys) {
    test::run_capture({"xdotool", "key", keys});
    pump(150);
  };
  struct Case {
    int row;
    const char* keys;
    const char* key;
    const char* stored;   // the row's setting afterwards
    const char* refusal;  // the row's warning when the key was refused, and it keeps listening
  };
  const Case cases[] = {
      {1, "5", "HOTKEY_TOGGLE", "alt+1", "单键「5」会干扰打字!"},  // it would fire on every keystroke
      {2, "space", "HOTKEY_SELECT", "alt+2", "单键「SPACE」会干扰打字!"},
      {12, "k", "HOTKEY_SS_RECT", "k", nullptr},  // a float's tool key may be a single key
  };
  for (const auto& c : cases) {
    invoke(hk(c.row, "btn"));
    // The user clicks into an entry while the row listens, then types.
    tk_->call({"focus", "-force", extension_entry});
    settle();
    real_key(c.keys);
    EXPECT_EQ(tk_->call({extension_entry, "get"}), "120") << c.keys << " leaked into the entry";
    EXPECT_EQ(std::get<std::string>(*config().get_value(c.key)), c.stored) << c.keys;
    EXPECT_EQ(saved(c.key), c.stored) << c.keys;
    EXPECT_EQ(get(hk(c.row, "btn"), "-text") == "按下快捷键...", c.refusal != nullptr) << c.keys;
    if (c.refusal) {
      EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(c.row, "conflict")}), "1") << c.keys;
      EXPECT_EQ(get(hk(c.row, "conflict"), "-text"), c.refusal);
      EXPECT_EQ(get(hk(c.row, "conflict"), "-foreground"), "#e53935");
      press("Escape");
      EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(c.row, "conflict")}), "0") << "Esc ends the refused capture";
    }
  }
  // With a modifier the global row takes it.
  invoke(hk(1, "btn"));
  tk_->call({"focus", "-force", extension_entry});
  settle();
  real_key("alt+5");
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "alt+5");
  EXPECT_EQ(tk_->call({extension_entry, "get"}), "120");

  // Once no row listens the entry takes keys again.
  tk_->call({"focus", "-force", extension_entry});
  tk_->call({extension_entry, "icursor", "end"});
  settle();
  real_key("7");
  EXPECT_EQ(tk_->call({extension_entry, "get"}), "1207");
}

TEST_F(SettingsWindowTest, HotkeyButtonsShowTheirWholeText) {
  config().set(cfg::HOTKEY_SS_RECT, "shift+ctrl+alt+a");
  open();
  invoke(hk(1, "btn"));
  const tk::Arg font{"Consolas", 10, "bold"};
  auto fits = [&](const std::string& button) {
    const int text = std::atoi(tk_->call({"font", "measure", font, get(button, "-text")}).c_str());
    return std::atoi(tk_->call({"winfo", "reqwidth", button}).c_str()) >= text + 2 * 12;  // within its padding
  };
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "按下快捷键...");
  EXPECT_TRUE(fits(hk(1, "btn")));
  EXPECT_EQ(get(hk(12, "btn"), "-text"), "SHIFT+CTRL+ALT+A");
  EXPECT_TRUE(fits(hk(12, "btn")));
  EXPECT_EQ(get(hk(2, "btn"), "-width"), "8") << "a short combination keeps the usual width";
  press("Escape");
  EXPECT_EQ(get(hk(1, "btn"), "-width"), "8");
}

TEST_F(SettingsWindowTest, X11ModifierKeysAloneKeepTheRowListening) {
  open();
  invoke(hk(12, "btn"));
  tk_->call({"focus", "-force", ".settings"});
  settle();
  // The lock keys appear twice so that the second press switches the lock off again; left on, it
  // would alter the later key presses.
  for (const char* key : {"Super_L", "Super_R", "ISO_Level3_Shift", "Caps_Lock", "Caps_Lock", "Num_Lock",
                          "Num_Lock", "Hyper_L"}) {
    test::run_capture({"xdotool", "key", key});
    pump(100);
    EXPECT_EQ(get(hk(12, "btn"), "-text"), "按下快捷键...") << key;
    EXPECT_EQ(config().get(cfg::HOTKEY_SS_RECT), "alt+r") << key;
  }
  // AltGr held with a letter is no Alt.
  test::run_capture({"xdotool", "key", "ISO_Level3_Shift+a"});
  // Waits up to 50 * 10 ms and stops as soon as the value changes.
  for (int i = 0; i < 50 && config().get(cfg::HOTKEY_SS_RECT) == "alt+r"; ++i) pump(10);
  EXPECT_EQ(config().get(cfg::HOTKEY_SS_RECT), "a");
}

TEST_F(SettingsWindowTest, HotkeyCaptureStoresShowsAndRefreshes) {
  open();
  invoke(hk(1, "btn"));
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "按下快捷键...");
  EXPECT_EQ(get(hk(1, "btn"), "-foreground"), "#ff9800");
  press("Shift_L", 0);
  press("Alt_L", 0);
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "按下快捷键...") << "modifier keys alone keep listening";
  press("F1");
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "f1");
  EXPECT_EQ(saved(cfg::HOTKEY_TOGGLE), "f1");
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "F1");
  EXPECT_EQ(get(hk(1, "btn"), "-foreground"), "#4a90d9");
  EXPECT_EQ(host_->hotkey_refreshes, 1);
  // No row listens any more, so this key must not be stored.
  press("F2");
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "f1") << "the capture has ended";

  invoke(hk(12, "btn"));
  // State 4 is Control, and the keysym "Return" is stored under the name "enter".
  press("Return", 4);
  EXPECT_EQ(config().get(cfg::HOTKEY_SS_RECT), "ctrl+enter");

  // Escape and unsupported keys end listening and store nothing.
  for (const char* key : {"Escape", "Up", "minus", "exclam"}) {
    invoke(hk(2, "btn"));
    // An exclamation mark is typed with Shift, so its event carries state 1; the other keys need
    // none.
    press(key, std::string(key) == "exclam" ? 1 : 0);
    EXPECT_EQ(get(hk(2, "btn"), "-text"), "ALT+2") << key;
    EXPECT_EQ(config().get(cfg::HOTKEY_SELECT), "alt+2") << key;
    // If the row were still listening, F5 would be accepted and stored, so an unchanged setting
    // proves that listening ended.
    press("F5");
    EXPECT_EQ(config().get(cfg::HOTKEY_SELECT), "alt+2") << key << " ended listening";
  }
  // Only the two stored captures, F1 and Ctrl+Enter, refreshed the host; the four that ended
  // without a key did not.
  EXPECT_EQ(host_->hotkey_refreshes, 2);
}

TEST_F(SettingsWindowTest, AConflictingCaptureWarnsAndIsStoredAllTheSame) {
  open();
  invoke(hk(12, "btn"));
  // Alt+Q already belongs to row 8, whose name the warning quotes.
  press("q", 8);
  EXPECT_EQ(config().get(cfg::HOTKEY_SS_RECT), "alt+q");
  EXPECT_EQ(saved(cfg::HOTKEY_SS_RECT), "alt+q");
  EXPECT_EQ(get(hk(12, "conflict"), "-text"), "与「一键矩形」冲突!");
  EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(12, "conflict")}), "1");
  EXPECT_EQ(get(hk(12, "btn"), "-foreground"), "#e53935");
  EXPECT_EQ(get(hk(12, "btn"), "-background"), "#ffebee");

  // Listening clears the warning's text; cancelling shows the stored string in the normal colours.
  invoke(hk(12, "btn"));
  EXPECT_EQ(get(hk(12, "conflict"), "-text"), "");
  press("Escape");
  EXPECT_EQ(get(hk(12, "btn"), "-text"), "ALT+Q");
  EXPECT_EQ(get(hk(12, "btn"), "-foreground"), "#4a90d9");

  // A row's own current string is no conflict.
  invoke(hk(8, "btn"));
  // Row 8 held alt+q first, but row 12 took the same string above, so capturing it again here does
  // conflict.
  press("q", 8);
  EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(8, "conflict")}), "1") << "row 12 holds alt+q now";
  invoke(hk(9, "btn"));
  // Gives row 9 the string it already has. The comparison must leave out the row itself, or
  // repeating a key would warn.
  press("w", 8);
  EXPECT_EQ(tk_->call({"winfo", "ismapped", hk(9, "conflict")}), "0");
  EXPECT_EQ(get(hk(9, "btn"), "-foreground"), "#4a90d9");
}

TEST_F(SettingsWindowTest, OneRowListensAtATimeAndKeysGoNoFurther) {
  open();
  invoke(hk(1, "btn"));
  // Starting a second capture cancels the first, which gets its stored label back.
  invoke(hk(2, "btn"));
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "ALT+1");
  EXPECT_EQ(get(hk(2, "btn"), "-text"), "按下快捷键...");
  press("Tab");
  EXPECT_EQ(config().get(cfg::HOTKEY_SELECT), "alt+2") << "a bare Tab would fire while typing";
  EXPECT_EQ(tk_->call({"focus"}), ".settings") << "the refused Tab moved no focus";
  // No new click on the row is needed: the refused Tab left it listening, and with Alt the same
  // key is accepted.
  press("Tab", 8);
  EXPECT_EQ(config().get(cfg::HOTKEY_SELECT), "alt+tab");
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "alt+1");
  EXPECT_EQ(tk_->call({"focus"}), ".settings") << "the captured Tab moved no focus";

  // A failing refresh of the float's keys still ends the capture normally.
  host_->fail_refresh = true;
  invoke(hk(3, "btn"));
  press("k", 4);
  EXPECT_EQ(config().get(cfg::HOTKEY_RANGE_MARK), "ctrl+k");
  EXPECT_EQ(get(hk(3, "btn"), "-text"), "CTRL+K");
  // While a row listens, a capture tag in the widgets' bindtags intercepts keys. If it stayed
  // after the host's exception, the entries would take no typing, so both the window and an entry
  // are checked.
  EXPECT_EQ(tk_->call({"bindtags", ".settings"}).find("QvHotkeyCapture"), std::string::npos);
  EXPECT_EQ(tk_->call({"bindtags", ctl("extension", "value")}).find("QvHotkeyCapture"), std::string::npos);
}

TEST_F(SettingsWindowTest, RealKeyPressesCarryTheirModifiers) {
  open();
  invoke(hk(1, "btn"));
  tk_->call({"focus", "-force", ".settings"});
  settle();
  // `--clearmodifiers` releases modifiers that are still held, so only Shift and Alt accompany the
  // letter.
  test::run_capture({"xdotool", "key", "--clearmodifiers", "shift+alt+a"});
  // Allows up to 200 * 10 ms, since the key travels through the X server, and ends early once it
  // is stored.
  for (int i = 0; i < 200 && config().get(cfg::HOTKEY_TOGGLE) == "alt+1"; ++i) pump(10);
  EXPECT_EQ(config().get(cfg::HOTKEY_TOGGLE), "shift+alt+a");
  EXPECT_EQ(get(hk(1, "btn"), "-text"), "SHIFT+ALT+A");
}

TEST_F(SettingsWindowTest, WheelScrollsWhilePointerIsOverTheColumn) {
  test::run_capture({"xdotool", "mousemove", "5", "5"});  // off the window, which opens at the screen's centre
  open();
  // `yview` returns two fractions, top and bottom; `std::stod` reads the first and stops at the
  // space.
  auto top = [&] { return std::stod(tk_->call({".settings.scroll", "yview"})); };
  // The event goes to a button inside the column, as it would with the pointer over a row.
  // Negative deltas scroll down, and 120 is one notch.
  auto wheel = [&](int delta) {
    tk_->call({"event", "generate", hk(1, "btn"), "<MouseWheel>", "-delta", delta});
    settle();
  };
  wheel(-120);
  EXPECT_EQ(top(), 0.0) << "not bound before the pointer enters";
  tk_->call({"event", "generate", ".settings.scroll", "<Enter>"});
  wheel(-119);
  EXPECT_EQ(top(), 0.0) << "less than a notch";
  // Two notches down, so that one notch back up can be told from a jump to the top.
  wheel(-240);
  const double two_units = top();
  EXPECT_GT(two_units, 0.0);
  wheel(120);
  EXPECT_GT(top(), 0.0);
  EXPECT_LT(top(), two_units);
  tk_->call({"event", "generate", ".settings.scroll", "<Leave>", "-detail", "NotifyInferior"});
  // The second of the two units is undone here. Reaching the top shows that the wheel was still
  // bound after the NotifyInferior event.
  wheel(120);
  EXPECT_EQ(top(), 0.0) << "moving onto the column inside is no leaving";
  tk_->call({"event", "generate", ".settings.scroll", "<Leave>"});
  // The column is at the top, so only a downward turn can show whether the wheel still scrolls
  // after a true leave.
  wheel(-120);
  EXPECT_EQ(top(), 0.0);

  // The X server's own wheel: the pointer moves onto the column and button 5 scrolls it down.
  test::run_capture({"xdotool", "mousemove", "640", "400"});
  test::run_capture({"xdotool", "click", "5"});
  for (int i = 0; i < 100 && top() == 0.0; ++i) pump(10);
  EXPECT_GT(top(), 0.0);
}

TEST_F(SettingsWindowTest, ScrollHintShowsWhileMoreIsBelow) {
  open();
  pump(600);
  ASSERT_EQ(tk_->call({"winfo", "ismapped", ".settings.hint"}), "1");
  EXPECT_EQ(get(".settings.hint", "-text"), "▽ 向下滚动查看更多");
  // It covers no row, wherever the column stands: it lies in the bottom bar, clear of the restore button.
  auto rect = [&](const std::string& w) {
    auto n = [&](const char* what) { return std::atoi(tk_->call({"winfo", what, w}).c_str()); };
    return Rect{n("rootx"), n("rooty"), n("width"), n("height")};
  };
  const Rect hint = rect(".settings.hint"), bar = rect(".settings.bottom");
  EXPECT_EQ(intersection(hint, bar), hint);
  EXPECT_FALSE(intersection(hint, rect(".settings.bottom.restore")));
  EXPECT_EQ(hint.left + hint.width / 2, bar.left + bar.width / 2) << "centred";
  tk_->call({"event", "generate", ".settings.hint", "<Button-1>"});
  settle();
  EXPECT_GT(std::stod(tk_->call({".settings.scroll", "yview"})), 0.0);
  tk_->call({".settings.scroll", "yview", "moveto", 1.0});
  settle();
  EXPECT_EQ(tk_->call({"winfo", "ismapped", ".settings.hint"}), "0");
}

TEST_F(SettingsWindowTest, AutostartBoxWritesTheEntry) {
  // Follows from the XDG_CONFIG_HOME that `SetUp` points at the "xdg" directory.
  const fs::path entry = dir_ / "xdg" / "autostart" / "QuorvantisTranslate.desktop";
  open();
  const std::string box = kBody + ".autostart";
  EXPECT_EQ(tk_->call({"set", "::qv_settings_autostart"}), "0");
  invoke(box);
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The quotes keep the path in one piece despite its space; without them the command would end at
  // "my".
  EXPECT_NE(text.find("Exec=\"" + (dir_ / "my apps" / "quorvantis").string() + "\"\n"), std::string::npos) << text;
  EXPECT_TRUE(saved(cfg::AUTO_START));

  // The box is read from the entry, not from the setting.
  config().set(cfg::AUTO_START, false);
  tk_->call({tk_->call({"wm", "protocol", ".settings", "WM_DELETE_WINDOW"})});
  open();
  EXPECT_EQ(tk_->call({"set", "::qv_settings_autostart"}), "1");
  // The box shows ticked at this point, so this click unticks it and must delete the entry.
  invoke(box);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(saved(cfg::AUTO_START));
}

TEST_F(SettingsWindowTest, AFailedAutostartWriteUnticksTheBoxButRecordsTheRequest) {
  // A regular file stands where the configuration directory should be, so no directory can be
  // created below it and the write fails whatever the user's permissions.
  std::ofstream(dir_ / "blocker") << "x";
  ::setenv("XDG_CONFIG_HOME", (dir_ / "blocker").c_str(), 1);
  open();
  testing::internal::CaptureStdout();
  invoke(kBody + ".autostart");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[AutoStart] 启用失败: "), std::string::npos) << out;
  // The box shows what is really in place, while the setting keeps what the user asked for, so the
  // two differ after a failure.
  EXPECT_EQ(tk_->call({"set", "::qv_settings_autostart"}), "0");
  EXPECT_TRUE(config().get(cfg::AUTO_START));
  EXPECT_TRUE(saved(cfg::AUTO_START));
}

TEST_F(SettingsWindowTest, AMissingAboutFileChangesNothing) {
  open();
  testing::internal::CaptureStdout();
  // Nothing in this test creates the host's resource directory, so the file cannot be found. The
  // click may only print the file's name; it must neither close the window nor save.
  invoke(kBody + ".about.readme");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("软件说明.txt"), std::string::npos) << out;
  EXPECT_TRUE(window_->is_open());
  EXPECT_FALSE(file_written());
}

}  // namespace
}  // namespace qv
