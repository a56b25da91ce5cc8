// Hover translation from the outside: a window of English lines, Alt+1, a resting pointer, and what the screen shows.
#include "tests/gui/hover/hover_fixture.h"

#include <cstring>

namespace qv::test {
namespace {

constexpr uint32_t kTooltipRed = 0xE53935, kWhite = 0xFFFFFF, kKey = 0x010101;

// The stippled fill of a line mark, before and after its translation arrived.
int marks(const std::vector<uint32_t>& px) { return XProbe::count_colour(px, 0xE8F0FE) + XProbe::count_colour(px, 0xD4E6FC); }

int reds(const std::vector<uint32_t>& px) { return XProbe::count_near(px, kTooltipRed, 40); }

TEST_F(HoverSession, AutoModeShowsTranslationsBesideTheLines) {
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  move(w.x + 40, w.line_y(0));
  ASSERT_TRUE(wait_output_count("[范围模式] 翻译完成", 1, 20s)) << app_->output();

  // "Open File" is short, so its translation lands right of it over the white of the window below.
  const int tx = w.x + 110, ty = w.y, tw = w.width - 110, th = w.line_height;
  EXPECT_TRUE(wait_pixels(tx, ty, tw, th, [](const auto& px) { return XProbe::count_near(px, kTooltipRed, 40) > 15; },
                          5s))
      << app_->output();
  const auto px = probe_.grab(tx, ty, tw, th);
  EXPECT_GT(XProbe::count_colour(px, kWhite), tw * th / 2) << "the window below shows between the glyphs";
  EXPECT_EQ(XProbe::count_colour(px, kKey), 0) << "the colour key never reaches the screen";

  key("alt+1");
  EXPECT_TRUE(wait_pixels(w.x, w.y - 40, 900, w.height + 80,
                          [](const auto& p) { return XProbe::count_near(p, kTooltipRed, 40) == 0; }, 5s))
      << "switching off leaves nothing on screen";
}

TEST_F(HoverSession, HighlightModeMarksLinesAndShowsTranslationOnHover) {
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"highlight\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  move(w.x + 40, w.line_y(1));
  ASSERT_TRUE(wait_output_count("[范围模式] OCR有效", 1, 20s)) << app_->output();

  // The layer lays stippled marks over the lines.
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [](const auto& p) { return marks(p) > 100; }, 5s));
  // Moving onto the first line, inside the layer, shows that line's translation right of it.
  std::this_thread::sleep_for(1500ms);  // the eager batch translation arrives meanwhile
  move(w.x + 30, w.line_y(0));
  const int tx = w.x, ty = w.y, tw = w.width, th = w.line_height;
  EXPECT_TRUE(wait_pixels(tx, ty, tw, th, [](const auto& p) { return XProbe::count_near(p, kTooltipRed, 40) > 15; },
                          5s))
      << app_->output();

  // The layer lets the click through to the window below.
  run_capture({"xdotool", "click", "1"});
  EXPECT_TRUE(window_->wait_for_output("click " + std::to_string(w.x + 30), 5s)) << window_->output();

  // A move well away from the lines hides the layer.
  move(40, 760);
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height,
                          [](const auto& p) { return marks(p) == 0; }, 5s));
  key("alt+1", 500ms);
  const auto after = probe_.grab(w.x - 20, w.y - 20, 900, w.height + 40);
  EXPECT_EQ(marks(after), 0);
  EXPECT_EQ(XProbe::count_near(after, kTooltipRed, 40), 0);
}

// Alt+3 dragged well around the lines: the pointer travels inside the drawn region towards the text without
// losing the marks, and the line it reaches shows its translation.
TEST_F(HoverSession, RangeMarkDrawnGenerouslyTranslatesTheLineThePointerReaches) {
  const TextWindow w = start_over_lines("\"SHOW_STARTUP_TIP\": false");
  key("alt+3", 800ms);
  const Point release{w.x + w.width + 120, w.y + w.height + 90};
  drag({w.x - 60, w.y - 50}, release);
  ASSERT_TRUE(wait_output_count("[范围标记] OCR有效", 1, 20s)) << app_->output();
  ASSERT_TRUE(wait_pixels(w.x, w.y, w.width, w.height, [](const auto& p) { return marks(p) > 100; }, 5s));
  std::this_thread::sleep_for(1500ms);  // the eager batch translation arrives meanwhile

  travel(release, {w.x + 30, w.line_y(0)}, 8);
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.line_height, [](const auto& p) { return reds(p) > 15; }, 5s))
      << app_->output();
  EXPECT_GT(marks(probe_.grab(w.x, w.y, w.width, w.height)), 100) << "the marks stayed on the way";

  travel({w.x + 30, w.line_y(0)}, {40, 760}, 2);
  EXPECT_TRUE(wait_pixels(w.x, w.y, w.width, w.height, [](const auto& p) { return marks(p) == 0; }, 5s))
      << "leaving the region hides the marks";
}

// One wheel notch with the pointer still: the text below has scrolled, so the shown translation goes at once (even
// while it is protected) and the rest that follows reads the text anew.
TEST_F(HoverSession, WheelUnderShownResultsHidesThemAndReadsAgain) {
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  move(w.x + 40, w.line_y(1));
  ASSERT_TRUE(wait_output_count("[范围模式] 翻译完成", 1, 20s)) << app_->output();
  ASSERT_TRUE(wait_pixels(w.x, w.y - 40, 900, w.height + 80, [](const auto& p) { return reds(p) > 15; }, 5s));
  run_capture({"xdotool", "click", "5"});
  EXPECT_TRUE(wait_pixels(w.x, w.y - 40, 900, w.height + 80, [](const auto& p) { return reds(p) == 0; }, 1s))
      << "the wheel hides the results";
  EXPECT_TRUE(wait_output_count("开始处理", 2, 5s)) << "the rest after the wheel is served\n" << app_->output();
}

// Hover on, a selection held open with the button down: the frozen screen is never recognised.
TEST_F(HoverSession, HeldSelectionStartsNoHoverJob) {
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  key("alt+2", 800ms);
  move(w.x - 20, w.y - 20);
  run_capture({"xdotool", "mousedown", "1"});
  travel({w.x - 20, w.y - 20}, {w.x + 200, w.line_y(1)}, 4);
  std::this_thread::sleep_for(1500ms);  // a rest with the button held
  EXPECT_EQ(output_count("开始处理"), 0u) << app_->output();
  EXPECT_EQ(reds(probe_.grab(w.x, w.y - 40, 900, w.height + 80)), 0);
  key("Escape");
  run_capture({"xdotool", "mouseup", "1"});
  std::this_thread::sleep_for(300ms);

  travel({w.x + 200, w.line_y(1)}, {w.x + 40, w.line_y(0)}, 2);
  EXPECT_TRUE(wait_output_count("开始处理", 1, 10s)) << "once the selection ends, a rest is served";
}

// Jobs that end at once, rest after rest: the main window's status ends on "● 已开启" (green) each time, never
// left on "识别中..." (blue) by a late status change.
TEST_F(HoverSession, StatusReadsOnAfterEachQuickJob) {
  const TextWindow w = start_over_lines(
      "\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false, \"OVERLAY_PROTECT_SEC\": 0");
  const auto main = probe_.wait_for_window("Quorvantis Translate", 5000);
  ASSERT_TRUE(main);
  key("alt+1", 300ms);
  // The status line at the top of the main window's card.
  auto status = [&](uint32_t rgb) {
    return XProbe::count_near(probe_.grab(main->x + 10, main->y + 45, 150, 25), rgb, 30);
  };
  for (int rest = 0; rest < 8; ++rest) {
    SCOPED_TRACE(rest);
    const int line = rest % 3;
    move(w.x + 40 + 15 * (rest % 2), w.line_y(line));
    ASSERT_TRUE(wait_output_count("开始处理", size_t(rest) + 1, 10s)) << app_->output();
    ASSERT_TRUE(wait_output_count("[范围模式] 翻译", size_t(rest) + 1, 10s)) << app_->output();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(status(0x2196F3), 0) << "识别中... after the job ended";
    EXPECT_GT(status(0x4CAF50), 20) << "● 已开启";
    move(w.x + w.width + 200, w.y + w.height + 150);  // away, so the next rest counts
    std::this_thread::sleep_for(300ms);
  }
}

// A selection opened while a job waits on a slow service: the job is given up, and nothing of it is drawn over
// the frozen screen while the selection is held.
TEST_F(HoverSession, SelectionOpenedDuringAJobCancelsIt) {
  std::string slow = "{\"youdao\": [";
  for (int i = 0; i < 16; ++i)
    slow += std::string(i ? "," : "") +
            "{\"delay_ms\": 1500, \"body\": {\"errorCode\": \"0\", \"translation\": [\"译文\"]}}";
  start_services(slow + "]}");
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  move(w.x + 40, w.line_y(1));
  ASSERT_TRUE(wait_output_count("[范围模式] OCR有效", 1, 20s)) << app_->output();
  key("alt+2");
  EXPECT_TRUE(wait_output_count("Cancelled", 1, 5s)) << app_->output();
  const auto end = std::chrono::steady_clock::now() + 4s;
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(reds(probe_.grab(w.x, w.y - 40, 900, w.height + 80)), 0) << "a translation over the selection";
    std::this_thread::sleep_for(50ms);
  }
  key("Escape");
}

// Switched off and on while a job waits on a slow service: its spinner goes at once, its result never shows, and
// the pointer still resting there is served again.
TEST_F(HoverSession, OffAndOnDuringAJobLeavesNothingStaleAndTheRestIsServedAgain) {
  std::string slow = "{\"youdao\": [";
  for (int i = 0; i < 16; ++i)
    slow += std::string(i ? "," : "") +
            "{\"delay_ms\": 1200, \"body\": {\"errorCode\": \"0\", \"translation\": [\"译文\"]}}";
  start_services(slow + "]}");
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  key("alt+1", 300ms);
  const Point rest{w.x + 40, w.line_y(1)};
  move(rest.x, rest.y);
  ASSERT_TRUE(wait_output_count("[范围模式] OCR有效", 1, 20s)) << app_->output();
  // The indicator sits right of the pointer while the batch is under way.
  auto spinner = [&] {
    const auto px = probe_.grab(rest.x + 10, rest.y - 20, 40, 40);
    return XProbe::count_near(px, 0xFF69B4, 60) + XProbe::count_near(px, 0x2196F3, 60);
  };
  ASSERT_TRUE(wait_pixels(rest.x + 10, rest.y - 20, 40, 40, [&](const auto&) { return spinner() > 3; }, 2s));
  key("alt+1");
  EXPECT_TRUE(wait_pixels(rest.x + 10, rest.y - 20, 40, 40, [&](const auto&) { return spinner() == 0; }, 800ms))
      << "switching off takes the indicator away";
  key("alt+1");

  ASSERT_TRUE(wait_output_count("[范围模式] 翻译完成", 1, 20s)) << app_->output();
  ASSERT_TRUE(wait_output_count("开始处理", 2, 5s)) << "the resting point is served again\n" << app_->output();
  while (output_count("[范围模式] 翻译完成") < 2 && output_count("开始处理") == 2) {
    ASSERT_EQ(reds(probe_.grab(w.x, w.y - 40, 900, w.height + 80)), 0) << "the dropped job's result showed";
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(wait_pixels(w.x, w.y - 40, 900, w.height + 80, [](const auto& p) { return reds(p) > 15; }, 10s))
      << app_->output();
}

// The shown top-level windows, as the server has them placed.
std::vector<Rect> shown_windows(XProbe& probe) {
  std::vector<Rect> out;
  for (unsigned long id : probe.stacking()) {
    const std::string info = run_capture({"xwininfo", "-id", std::to_string(id)});
    auto field = [&](const char* name) {
      const size_t at = info.find(name);
      return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    out.push_back({field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")});
  }
  return out;
}

// A service answering a few words with thousands of characters: the program lives, and every window it shows
// (the translation wrapped and cut) lies inside the 1280 x 800 screen.
TEST_F(HoverSession, HugeTranslationsStayInsideTheMonitor) {
  struct Case {
    const char* mode;
    int length;
  };
  for (const Case c : {Case{"auto", 2400}, Case{"highlight", 4000}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.length));
    std::string huge;
    for (int i = 0; i < c.length; ++i) huge += "长";
    std::string script = "{\"youdao\": [";
    for (int i = 0; i < 12; ++i)
      script += std::string(i ? "," : "") + "{\"body\": {\"errorCode\": \"0\", \"translation\": [\"" + huge + "\"]}}";
    start_services(script + "]}");
    const TextWindow w =
        start_over_lines(std::string("\"RANGE_INTERACT_MODE\": \"") + c.mode + "\", \"SHOW_STARTUP_TIP\": false");
    key("alt+1", 300ms);
    move(w.x + 40, w.line_y(1));
    ASSERT_TRUE(wait_output_count(std::string(c.mode) == "auto" ? "[范围模式] 翻译完成" : "[范围模式] OCR有效", 1, 20s))
        << app_->output();
    if (std::string(c.mode) == "highlight") {
      std::this_thread::sleep_for(1500ms);  // the eager translation arrives meanwhile
      move(w.x + 30, w.line_y(0));
    }
    // Red text far right of the line: the translation is drawn.
    EXPECT_TRUE(wait_pixels(0, 0, 1280, 800, [](const auto& p) { return reds(p) > 2000; }, 5s)) << app_->output();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(app_->running()) << app_->output();
    EXPECT_EQ(app_->output().find("X Error"), std::string::npos) << app_->output();
    for (const Rect& r : shown_windows(probe_)) {
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right(), 1280) << r.left << "," << r.top << " " << r.width << "x" << r.height;
      EXPECT_LE(r.bottom(), 800) << r.left << "," << r.top << " " << r.width << "x" << r.height;
    }
    app_.reset();
    window_.reset();
  }
}

// The main window hidden (minimal mode): another program's text where it stood is translated.
TEST_F(HoverSession, RestWhereTheHiddenMainWindowStoodIsServed) {
  write_settings("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false");
  start_app();
  const auto main = probe_.wait_for_window("Quorvantis Translate", 5000);
  ASSERT_TRUE(main);
  key("alt+1", 300ms);
  move(main->x + main->width - 17, main->y + 17);  // the minimal-mode button
  run_capture({"xdotool", "click", "1"});
  std::this_thread::sleep_for(800ms);
  const Point bar{main->x + 10, main->y + 10};
  drag(bar, {bar.x + 500, bar.y + 500});  // the bar comes at the main window's corner: carry it off
  std::this_thread::sleep_for(500ms);
  const TextWindow w = show_text_window(main->x + 20, main->y + 60, {"Open File", "Save the current document"});
  move(w.x + 40, w.line_y(1));
  EXPECT_TRUE(wait_output_count("开始处理", 1, 10s)) << app_->output();
}

// The settings window and the mini bar are the program's own: a rest over them is never translated.
TEST_F(HoverSession, RestOverTheSettingsWindowOrTheMiniBarStartsNoJob) {
  const TextWindow w = start_over_lines("\"RANGE_INTERACT_MODE\": \"auto\", \"SHOW_STARTUP_TIP\": false", 700, 620);
  const auto main = probe_.wait_for_window("Quorvantis Translate", 5000);
  ASSERT_TRUE(main);
  key("alt+1", 300ms);

  move(main->x + main->width - 23, main->y + main->height - 17);  // the gear
  run_capture({"xdotool", "click", "1"});
  const auto settings = probe_.wait_for_window("⚙ 设置", 5000);
  ASSERT_TRUE(settings) << app_->output();
  const Point over_settings{settings->x + settings->width / 2, settings->y + settings->height / 2};
  ASSERT_FALSE(over_settings.x <= main->x + main->width && over_settings.y <= main->y + main->height);
  travel({main->x + main->width - 23, main->y + main->height - 17}, over_settings, 3);
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(output_count("开始处理"), 0u) << "a rest over the settings window\n" << app_->output();
  probe_.send_delete(settings->id);
  std::this_thread::sleep_for(300ms);

  move(main->x + main->width - 17, main->y + 17);  // the minimal-mode button
  run_capture({"xdotool", "click", "1"});
  std::this_thread::sleep_for(800ms);
  // The main window went: the pointer now rests on the bare desktop where its button was, which may be read.
  const size_t before = output_count("开始处理");
  // The bar comes at the main window's corner: carry it away from the main window's rectangle.
  const Point bar{main->x + 10, main->y + 10}, away{bar.x + 300, bar.y + 350};
  drag(bar, away);
  std::this_thread::sleep_for(1000ms);
  const auto at = probe_.grab(away.x - 3, away.y - 3, 6, 6);
  ASSERT_NE(XProbe::count_colour(at, 0x000000), 36) << "the bar lies under the pointer";
  EXPECT_EQ(output_count("开始处理"), before) << "a rest over the mini bar\n" << app_->output();

  travel(away, {w.x + 40, w.line_y(0)}, 3);
  EXPECT_TRUE(wait_output_count("开始处理", before + 1, 10s)) << "a rest over another program's window is served";
}

}  // namespace
}  // namespace qv::test
