// The program's dialogs under a window manager, from the outside: each opens above every window of the program,
// the topmost main and settings windows included, and after the save dialog or a copy of the image the keyboard
// is the float's again. A new float keeps the keyboard while the pointer comes into it over another client's window.
#include <algorithm>
#include <functional>

#include "tests/gui/hover/hover_fixture.h"

namespace qv::test {
namespace {

constexpr const char* kMain = "Quorvantis Translate";
constexpr const char* kSettings = "⚙ 设置";
constexpr const char* kFloat = "qv_float1";
constexpr const char* kToolbar = "qv_annot_toolbar1";

class DialogSession : public HoverSession {
 protected:
  // The program with a float over the English lines and the keyboard on the main window.
  void open_float() {
    text_ = start_over_lines("\"SHOW_STARTUP_TIP\": false");
    key("alt+2", 800ms);
    sweep(text_.x - 8, text_.y - 8, text_.x + text_.width + 8, text_.y + text_.height + 8);
    ASSERT_TRUE(probe_.wait_for_window(kToolbar, 5000)) << app_->output();
    std::this_thread::sleep_for(300ms);
  }
  WindowInfo shown(const std::string& name, int timeout_ms = 5000) {
    const auto w = probe_.wait_for_window(name, timeout_ms);
    EXPECT_TRUE(w) << name << " is shown";
    return w.value_or(WindowInfo{});
  }
  void click(int x, int y, int button = 1) {
    move(x, y);
    run_capture({"xdotool", "click", std::to_string(button)});
  }
  // The main window's header, where a click only gives it the keyboard.
  void click_main_window() {
    const WindowInfo m = shown(kMain);
    click(m.x + 200, m.y + 18);
    std::this_thread::sleep_for(300ms);
  }
  void open_settings() {
    const WindowInfo m = shown(kMain);
    click(m.x + m.width - 24, m.y + m.height - 16);  // the gear
    shown(kSettings);
  }
  // A row of the float's context menu, which opens at the pointer: 0 "保存图片", 1 "复制截图".
  void choose_from_float_menu(int row) {
    const Point at{text_.x + 40, text_.y + 10};
    click(at.x, at.y, 3);
    std::this_thread::sleep_for(500ms);
    click(at.x + 30, at.y + 11 + 22 * row);
  }
  // Where the window's screen top-level (its frame, when the manager has one) lies in the root's stacking order,
  // bottom first; -1 when it is not shown.
  long depth(const std::string& name) {
    const auto found = probe_.find_by_name(name);
    const auto w = std::find_if(found.begin(), found.end(), [](const WindowInfo& i) { return i.viewable; });
    if (w == found.end()) return -1;
    const auto order = probe_.stacking();
    const auto at = std::find(order.begin(), order.end(), probe_.top_level_of(w->id));
    return at == order.end() ? -1 : at - order.begin();
  }
  // The screen top-level that holds the X input focus.
  unsigned long focus_top_level() {
    return probe_.top_level_of(std::stoul("0" + run_capture({"xdotool", "getwindowfocus"})));
  }
  unsigned long top_level(const std::string& name) { return probe_.top_level_of(shown(name).id); }

  TextWindow text_;
};

TEST_F(DialogSession, EveryDialogOpensAboveEveryWindowOfTheProgram) {
  open_float();
  open_settings();
  std::unique_ptr<ChildProcess> second;
  const std::vector<const char*> all = {kMain, kSettings, kFloat, kToolbar};
  struct Case {
    const char* dialog;  // its title
    std::function<void()> open;
    const char* close_key;
    std::vector<const char*> below;  // the windows it must cover
  } cases[] = {
      {"保存截图翻译图片", [&] { choose_from_float_menu(0); }, "Escape", all},
      // A second start's box belongs to another process: the first one's floats and toolbar, which no manager
      // stacks, stay where they are.
      {"岚枢翻译", [&] { second = start_program(services_->program_env(home_), home_ / "second.log"); }, "Return",
       {kMain, kSettings}},
      {"qv_delete_dialog",
       [&] {
         run_capture({"xdotool", "mousemove", std::to_string(text_.x + 40), std::to_string(text_.y + 10), "click",
                      "--repeat", "2", "--delay", "80", "1"});
       },
       "Escape", all},
  };
  for (const Case& c : cases) {
    click_main_window();
    c.open();
    shown(c.dialog, 15000);
    std::this_thread::sleep_for(500ms);  // as long as the manager and the program's stacking loops take to act
    const long dialog = depth(c.dialog);
    for (const char* other : c.below)
      EXPECT_GT(dialog, depth(other)) << c.dialog << " lies above " << other;
    key(c.close_key);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(depth(c.dialog), -1) << c.dialog << " closed";
  }
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wait(10s), 0);
}

TEST_F(DialogSession, TheFloatHasTheKeyboardAfterSavingOrCopyingItsImage) {
  open_float();
  const fs::path saved = home_ / "saved.png";
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"save cancelled",
       [&] {
         choose_from_float_menu(0);
         shown("保存截图翻译图片");
         key("Escape");
       }},
      {"save confirmed",
       [&] {
         choose_from_float_menu(0);
         shown("保存截图翻译图片");
         run_capture({"xdotool", "type", saved.string()});
         key("Return");
         EXPECT_TRUE(app_->wait_for_output("[截图翻译] 图片已保存: " + saved.string(), 5s)) << app_->output();
       }},
      {"image copied",
       [&] {
         choose_from_float_menu(1);
         EXPECT_TRUE(app_->wait_for_output("[截图翻译] 截图已复制到剪贴板", 5s)) << app_->output();
       }},
  };
  for (const Case& c : cases) {
    click_main_window();
    ASSERT_EQ(focus_top_level(), top_level(kMain)) << c.what << ": the keyboard starts on the main window";
    c.act();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(focus_top_level(), top_level(kFloat)) << c.what;
    // The float's own key acts at once.
    const size_t recognized = output_count("[独立OCR] 识别");
    key("alt+d");
    EXPECT_TRUE(wait_output_count("[独立OCR] 识别", recognized + 1, 20s)) << c.what << "\n" << app_->output();
    probe_.send_delete(shown("识别结果").id);
    std::this_thread::sleep_for(300ms);
  }
}

// The stand-in window is a Tk program too: had the keyboard passed through the root while the selection closed, it
// would claim it as the pointer came in and drop it to the pointer root as the pointer left.
TEST_F(DialogSession, TheFloatKeepsTheKeyboardWhileThePointerComesIntoItOverAnotherWindow) {
  text_ = start_over_lines("\"SHOW_STARTUP_TIP\": false", 40, 600);
  const Point beside{text_.x + text_.width - 20, text_.line_y(2)};  // the stand-in window, clear of the float
  struct Case {
    const char* before;  // the window that has the keyboard when the selection starts
    const char* made;    // the float it makes
    std::function<void()> focus;
  } cases[] = {
      {"main window", "qv_float1", [&] { click_main_window(); }},
      // The selection takes the settings window off the screen, and its return must not take the keyboard.
      {"settings window", "qv_float2", [&] { open_settings(); }},
  };
  for (const Case& c : cases) {
    c.focus();
    key("alt+2", 800ms);
    // Over the first line only; the drag ends on the stand-in window, beside the float.
    sweep(text_.x - 8, text_.y - 8, text_.x + 260, text_.y + text_.line_height);
    const WindowInfo made = shown(c.made);
    std::this_thread::sleep_for(300ms);
    for (const Point p : {beside, Point{1200, 80}, beside, Point{made.x + made.width / 2, made.y + made.height / 2}}) {
      move(p.x, p.y);
      std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(focus_top_level(), top_level(c.made)) << c.before;
    const size_t recognized = output_count("[独立OCR] 识别");
    key("alt+d");
    EXPECT_TRUE(wait_output_count("[独立OCR] 识别", recognized + 1, 20s)) << c.before << "\n" << app_->output();
    probe_.send_delete(shown("识别结果").id);
    std::this_thread::sleep_for(300ms);
  }
}

}  // namespace
}  // namespace qv::test
