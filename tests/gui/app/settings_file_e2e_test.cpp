// The program started on settings files a user or a damaged disk may leave: it starts, says what it ignored, and
// hover, Alt+2 and Alt+3 keep working.
#include "tests/gui/hover/hover_fixture.h"

namespace qv::test {
namespace {

// Drives the real program through a settings file placed in the fixture's home folder, and judges
// it by its console text, its windows and its exit state. The first test feeds an odd value to
// each numeric and hotkey setting in one session, checks the start-up report, then uses hover,
// Alt+2 and Alt+3 in turn on the same text window. The second swaps the settings file itself for
// something damaged or strange and starts the program afresh for each case. The helpers give the
// drag over the text window and the path of the settings file.
class SettingsFileSession : public HoverSession {
 protected:
  // The drag runs from 8 px outside one corner to 8 px beyond the opposite one, so the whole text
  // window lies inside the region.
  void drag_over(const TextWindow& w) { sweep(w.x - 8, w.y - 8, w.x + w.width + 8, w.y + w.height + 8); }
  fs::path settings() const { return settings_file(home_); }
};

TEST_F(SettingsFileSession, OddValuesInEveryNumberAndHotkeyFallBackAndEveryPathStillWorks) {
  // One odd value for each numeric and hotkey setting, and a colour of 900 KB.
  const std::vector<std::pair<std::string, std::string>> odd = {
      {"RANGE_CAPTURE_WIDTH", "2147483647"},   {"RANGE_CAPTURE_HEIGHT", "-300"},
      {"SMART_EXTEND_PX", "2147483647"},       {"MOVE_THRESHOLD", "-1"},
      {"OVERLAY_PROTECT_SEC", "-5.0"},         {"COOLDOWN", "1e308"},
      {"SPARSE_GAP_RATIO", "-1e308"},          {"BOX_SCAN_INTERVAL", "1e308"},
      {"PREPROCESS_SCALE", "-2.0"},            {"JUMP_THRESHOLD", "\"0.6\""},
      {"SAFETY_FLOOR_RATIO", "null"},          {"WORD_WIDTH_RATIO", "-0.9"},
      {"CHAR_WIDTH_RATIO", "1e300"},           {"UNIFORM_GAP_RATIO", "[]"},
      {"UNIFORM_MIN_PX", "-2147483648"},       {"LINE_GROUP_RATIO", "-1"},
      {"AVG_WORD_LEN_MAX", "1e9"},             {"LENGTH_RATIO_MAX", "{}"},
      {"TWO_WORD_WIDTH_RATIO", "true"},        {"SPACE_RATIO_MENU", "-100.0"},
      {"SPACE_RATIO_LABEL", "-1e-9"},          {"SPACE_RATIO_NORMAL", "5000"},
      {"TOOLTIP_FONT_SIZE", "0"},              {"HOTKEY_TOGGLE", "\"alt+f9999999999\""},
      {"HOTKEY_SELECT", "\"ALT+2\""},          {"HOTKEY_RANGE_MARK", "\"alt+\""},
      {"HOTKEY_SS_ANNOTATION", "\"\""},        {"HOTKEY_SS_TRANSLATE", "\"alt+alt+f\""},
      {"HOTKEY_SS_TOGGLE", "\"alt+shift+g\""}, {"HOTKEY_SS_RECOGNIZE", "\"alt+esc\""},
      {"HOTKEY_SS_AUTO_RECT", "\"alt+\u00a7\""},    {"HOTKEY_SS_AUTO_ELLIPSE", "\"f0\""},
      {"HOTKEY_SS_AUTO_NUM", "\"alt+f36\""},   {"HOTKEY_SS_RECOLOR", "7"},
      {"HOTKEY_SS_RECT", "\"alt+f9999999999\""}, {"HOTKEY_SS_ELLIPSE", "\"alt+f01\""},
      {"HOTKEY_SS_LINE", "\"alt+ l\""},        {"HOTKEY_SS_ARROW", "\"ctrl+shift+a\""},
      {"HOTKEY_SS_PENCIL", "\"alt+\\u00e9\""},  {"HOTKEY_SS_MARKER", "\"alt+m+\""},
      {"HOTKEY_SS_TEXT", "\"meta+t\""},        {"HOTKEY_SS_SELECT", "null"},
      {"TOOLTIP_FG", "\"" + std::string(900 << 10, 'x') + "\""},
  };
  std::string members = "\"SHOW_STARTUP_TIP\": false";
  for (const auto& [key, value] : odd) members += ", \"" + key + "\": " + value;
  const TextWindow w = start_over_lines(members);

  const std::string start = app_->output();
  for (const auto& [key, value] : odd) {
    const std::string line = "[设置] " + key + " ";
    EXPECT_NE(start.find(line), std::string::npos) << key;
    EXPECT_EQ(start.find(line, start.find(line) + 1), std::string::npos) << key << ": one line";
  }
  EXPECT_LT(start.size(), 20000u) << "no odd value is echoed";

  // Hover translation, switched on by the built-in Alt+1 the odd HOTKEY_TOGGLE fell back to.
  key("alt+1", 300ms);
  move(w.x + 40, w.line_y(1));
  ASSERT_TRUE(wait_output_count("[范围模式] OCR有效", 1, 30s)) << app_->output();
  key("alt+1");

  // Alt+2: a dragged region becomes a float, which Esc closes.
  key("alt+2", 800ms);
  drag_over(w);
  EXPECT_TRUE(probe_.wait_for_window("qv_annot_toolbar1", 5000)) << app_->output();
  key("Escape");
  std::this_thread::sleep_for(500ms);

  // Alt+3: range mark recognises the region's lines.
  key("alt+3", 800ms);
  drag_over(w);
  EXPECT_TRUE(wait_output_count("[范围标记] OCR有效", 1, 30s)) << app_->output();

  const std::string out = app_->output();
  for (const char* fault : {"裁剪失败", "[Tk]", "失败: stoi"}) EXPECT_EQ(out.find(fault), std::string::npos) << fault;
  EXPECT_EQ(app_->wait(0ms), -1) << "still running";
}

TEST_F(SettingsFileSession, DamagedOrStrangeFilesNeverStopTheStart) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* report;
  };
  const Case cases[] = {
      {"trailing comma",
       [&] { std::ofstream(settings()) << "{\"TOOLTIP_FONT_SIZE\": 18, \"SHOW_STARTUP_TIP\": false,}"; }, "已损坏"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(settings().c_str(), 0600), 0); }, "不是普通文件"},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", settings()); }, "不是普通文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a symbolic link leaves its target alone, and a missing file is no error. The path
    // must be free, since mkfifo and create_symlink fail on an existing name.
    fs::remove(settings());
    c.make();
    start_app();
    EXPECT_NE(app_->output().find(std::string("[设置] ")), std::string::npos);
    EXPECT_NE(app_->output().find(c.report), std::string::npos) << app_->output();
    // Opening a FIFO without a writer can block, and /dev/zero never ends, so reaching the banner
    // shows that neither held up the start.
    EXPECT_TRUE(app_->wait_for_output("岚枢翻译 Quorvantis Translate 3.7.0", 10s));
    app_->signal(SIGTERM);
    // Exit code 0 shows that the program handled SIGTERM and ended by itself, and the next case
    // starts with no earlier instance running.
    EXPECT_EQ(app_->wait(10s), 0);
    app_.reset();
  }
}

}  // namespace
}  // namespace qv::test
