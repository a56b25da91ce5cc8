// The hover windows built in-process on Xvfb: what reaches the screen, and what Tk says of them.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "hover/eager_translation.h"
#include "hover/hover_overlay.h"
#include "hover/interact_layer.h"
#include "hover/stage_indicator.h"
#include "tests/support/process.h"
#include "tests/support/x11_probe.h"

namespace qv {
namespace {

using test::XProbe;

// Fixture for tests that build the hover windows on this thread and check them in two ways:
// through Tk's own answers and through pixels XProbe reads from the screen. Coordinates are
// absolute, and the backdrop covers x 100 to 899 and y 100 to 499, so the colour counts depend on
// regions chosen within or near it.
class HoverWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("hover_windows_tests", &error);
    ASSERT_TRUE(tk_) << error;
    ws_ = platform::make_window_system();
    // A white backdrop stands for the application whose text is translated.
    tk_->call({"wm", "overrideredirect", ".", 1});
    tk_->call({"wm", "geometry", ".", "800x400+100+100"});
    tk_->call({".", "configure", "-background", "#FFFFFF"});
    // The backdrop must be on screen before a test counts white pixels or clicks through to it.
    pump(200);
  }
  // Members are destroyed in reverse order, so without this reset the fixture would let go of the
  // interpreter last, after the window system and the configuration.
  void TearDown() override { tk_.reset(); }
  // Runs Tk's event loop on the test's own thread for at least `ms`. Redraws, timers and calls
  // posted from other threads wait until this runs, so a test pumps before it looks at the screen.
  // The short sleep keeps the loop from spinning.
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<uint32_t> screen(int x, int y, int w, int h) { return probe_.grab(x, y, w, h); }

  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<platform::WindowSystem> ws_;
  Config config_{"/nonexistent/settings.json"};
  XProbe probe_;
};

// The line's right edge is at 150 + 200 = 350 on screen, and the text window starts 6 px further
// on. The sampled region starts at 340, so it takes in a strip before the window as well.
TEST_F(HoverWindows, ResultWindowShowsOnlyItsText) {
  HoverOverlay overlay(tk_, config_, *ws_);
  overlay.add_line("保存当前文档", 10, 10, 200, 30, 150, 150);
  pump(100);
  ASSERT_TRUE(overlay.visible());
  EXPECT_EQ(tk_->call({"winfo", "rootx", overlay.window_path()}), "356");  // line right + 6
  const auto px = screen(340, 150, 300, 60);
  // Glyph edges are blended with what lies around them, so the text is counted with a tolerance,
  // while the colour key and the white are matched exactly.
  EXPECT_GT(XProbe::count_near(px, 0xE53935, 40), 15);
  EXPECT_EQ(XProbe::count_colour(px, 0x010101), 0);
  EXPECT_GT(XProbe::count_colour(px, 0xFFFFFF), 300 * 60 / 2);
  overlay.hide();
  pump(50);
  EXPECT_FALSE(overlay.visible());
  EXPECT_EQ(XProbe::count_near(screen(340, 150, 300, 60), 0xE53935, 40), 0);
}

// Compositors read the window type to leave out the shadow round these large, mostly see-through windows.
TEST_F(HoverWindows, HoverWindowsAreMarkedAsTooltips) {
  HoverOverlay overlay(tk_, config_, *ws_);
  overlay.add_line("保存当前文档", 10, 10, 200, 30, 150, 150);
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  layer->show({{"Open File", 10, 10, 90, 28}}, 200, 300);
  pump(100);
  for (const std::string& path : {overlay.window_path(), layer->window_path()}) {
    const std::string type = tk_->call({"wm", "attributes", path, "-type"});
    EXPECT_EQ(type, "tooltip") << path;
    EXPECT_TRUE(probe_.has_property(probe_.top_level_of(tk_->x_window(path)), "_NET_WM_WINDOW_TYPE")) << path;
  }
  layer->hide();
  overlay.hide();
}

// The vertical offset is 0 here, so each `top` is also the line's screen row. No pump runs between
// the calls, which leaves the later lines waiting to be drawn when the first pump starts.
TEST_F(HoverWindows, LinesOfOneJobAllReachTheScreen) {
  // The worker posts one call per line; the later ones are drawn together after the first.
  HoverOverlay overlay(tk_, config_, *ws_);
  const int tops[] = {100, 160, 220};
  for (int top : tops) overlay.add_line("保存当前文档", 10, top, 200, top + 20, 150, 0);
  pump(100);
  ASSERT_TRUE(overlay.visible());
  EXPECT_EQ(overlay.model().items().size(), 3u);
  for (int top : tops) EXPECT_GT(XProbe::count_near(screen(340, top, 300, 30), 0xE53935, 40), 15) << top;
  // A hide before the drawing leaves nothing behind.
  overlay.add_line("关闭", 10, 280, 100, 300, 150, 0);
  // There must be no pump between this hide and the add before it: the drawing has to be still
  // pending, so that the next pump shows whether it was dropped.
  overlay.hide();
  pump(100);
  EXPECT_FALSE(overlay.visible());
  // The region spans x 250 to 649 and y 80 to 319. That holds the place of the fourth text, at 150
  // + 100 + 6 = 256, as well as those of the three earlier ones at 356.
  EXPECT_EQ(XProbe::count_near(screen(250, 80, 400, 240), 0xE53935, 40), 0);
}

TEST_F(HoverWindows, HighlightLayerMarksLinesLetsClicksThroughAndShowsTranslations) {
  int clicks = 0;
  tk::CommandSet commands(*tk_);
  // The binding sits on the backdrop, so the count rises only if the X server passes the press
  // through the layer lying above it.
  tk_->call({"bind", ".", "<ButtonPress-1>", commands.add([&] { ++clicks; })});
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  layer->show({{"Open File", 10, 10, 90, 28}, {"Save the document", 10, 40, 200, 58}}, 200, 200);
  pump(100);
  ASSERT_TRUE(layer->visible());
  EXPECT_EQ(tk_->call({"winfo", "rootx", layer->window_path()}), "208");  // smallest left - 2
  EXPECT_EQ(tk_->call({"llength", tk_->call({layer->window_path() + ".c", "find", "all"})}), "2") << "one mark a line";
  // With the offset of 200 the lines lie at (210,210)-(290,228) and (210,240)-(400,258), and this
  // region covers both. A stipple paints just part of the pixels, so the bound is far below the
  // area.
  EXPECT_GT(XProbe::count_colour(screen(210, 210, 200, 50), 0xE8F0FE), 200) << "stippled marks";
  EXPECT_EQ(XProbe::count_colour(screen(190, 190, 300, 90), 0x010101), 0);

  // Hovering before the translation arrived shows the placeholder; its arrival replaces it.
  layer->on_mouse_move(220, 250);
  // Index 1 is the line under the point (220, 250) passed just before. Its right edge is at 400,
  // so the text is looked for from 405 on.
  layer->_on_line_translated(1, "保存文档");
  pump(50);
  EXPECT_GT(XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40), 15);
  EXPECT_GT(XProbe::count_colour(screen(210, 240, 200, 20), 0xD4E6FC), 100) << "translated line turns BG_DONE";

  // A real click from another process, sent through the X server. A press generated inside Tk
  // would go straight to a named window and prove nothing about click-through.
  test::run_capture({"xdotool", "mousemove", "230", "220", "click", "1"});
  pump(200);
  EXPECT_EQ(clicks, 1) << "the layer is click-through";

  layer->on_mouse_move(600, 390);
  pump(50);
  EXPECT_EQ(XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40), 0) << "unhover hides the text";
  layer->hide();
  pump(50);
  EXPECT_FALSE(layer->visible());
  EXPECT_FALSE(layer->is_in_area(220, 250));
  EXPECT_EQ(XProbe::count_colour(screen(210, 210, 200, 50), 0xE8F0FE), 0);
}

TEST_F(HoverWindows, TruncatedLineGetsAWideOrangeOutline) {
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  // The layer looks at the real pointer when it is shown. One left over a line by an earlier test
  // would give that line the hovered look and change the counted colours, so it is parked on bare
  // backdrop first.
  test::run_capture({"xdotool", "mousemove", "700", "390"});
  layer->show({{"Open File", 10, 10, 90, 28}, {"Save the document", 10, 40, 200, 58}}, 200, 200);
  layer->mark_truncated({0});
  pump(100);
  // Line 0's rectangle, 81 x 19 px: an outline 2 px wide has about twice the pixels of one 1 px wide (196).
  EXPECT_GT(XProbe::count_colour(screen(205, 205, 95, 30), 0xFF9800), 300);
  // The sample begins 3 px inside the line's rectangle, clear of the 2 px outline, so it holds
  // fill alone.
  EXPECT_GT(XProbe::count_colour(screen(213, 213, 74, 12), 0xE8F0FE), 100) << "the fill stays";
  EXPECT_EQ(XProbe::count_colour(screen(213, 213, 74, 12), 0xFF9800), 0);
  EXPECT_EQ(XProbe::count_colour(screen(205, 236, 200, 30), 0xFF9800), 0) << "the other line is left alone";
}

// The line's right edge is at 200 + 90 = 290 and its middle at 200 + (10 + 30) / 2 = 220, which
// puts the dot's centre at (298, 220).
TEST_F(HoverWindows, DotLayerPutsADotAfterEachLine) {
  auto layer = std::make_shared<InteractLayer>(LayerKind::dot, tk_, config_, *ws_);
  layer->show({{"Open File", 10, 10, 90, 30}}, 200, 200);
  pump(100);
  // The dot's centre lies 8 px right of the line, half way down.
  EXPECT_GT(XProbe::count_colour(screen(293, 215, 10, 10), 0x90CAF9), 20);
  layer->mark_truncated({0});
  pump(100);
  // The 4 x 4 block lies around the centre, and all 16 pixels must match: a dot with just an
  // orange outline would fail here.
  EXPECT_EQ(XProbe::count_colour(screen(296, 218, 4, 4), 0xFF9800), 16) << "a truncated dot is filled orange";
}

TEST_F(HoverWindows, ResultWindowInMaskModeDrawsTheFirstItemsWholeBox) {
  config_.set(cfg::DISPLAY_MODE, "mask");
  HoverOverlay overlay(tk_, config_, *ws_);
  overlay.add_line("保存当前文档", 10, 10, 200, 30, 150, 150);
  pump(100);
  // The position is read back from Tk, so the edge checks below hold wherever mask mode puts the
  // window.
  const int x = std::atoi(tk_->call({"winfo", "rootx", overlay.window_path()}).c_str());
  const int y = std::atoi(tk_->call({"winfo", "rooty", overlay.window_path()}).c_str());
  // One-pixel strips from the window's own corner: an outline drawn partly beyond the edge would
  // be clipped and fall short of 40 or 15 matching pixels.
  const auto top_row = screen(x, y, 40, 1), left_column = screen(x, y, 1, 15);
  EXPECT_EQ(XProbe::count_colour(top_row, 0x555555), 40) << "the outline's top edge lies inside the window";
  EXPECT_EQ(XProbe::count_colour(left_column, 0x555555), 15) << "and so does its left edge";
}

// Records the window-system calls a layer makes, and passes them on.
class RecordingWindowSystem : public platform::WindowSystem {
 public:
  explicit RecordingWindowSystem(platform::WindowSystem& real) : real_(real) {}
  bool update_colour_key(platform::NativeWindow w, const std::string& key,
                         const std::function<void()>& redraw) override {
    calls.push_back("colour key");
    return real_.update_colour_key(w, key, redraw);
  }
  bool set_click_through(platform::NativeWindow w, bool on) override {
    calls.push_back("click-through");
    return real_.set_click_through(w, on);
  }
  void raise_window(platform::NativeWindow w) override { real_.raise_window(w); }
  std::vector<unsigned long> stack_order(void* d) override { return real_.stack_order(d); }
  unsigned long screen_toplevel(platform::NativeWindow w) override { return real_.screen_toplevel(w); }
  Rect screen_rect(platform::NativeWindow w) override { return real_.screen_rect(w); }
  void restack(platform::NativeWindow w, unsigned long sibling, bool above) override {
    real_.restack(w, sibling, above);
  }
  void force_topmost(platform::NativeWindow w) override { real_.force_topmost(w); }
  bool set_opacity(platform::NativeWindow w, double a) override { return real_.set_opacity(w, a); }
  std::vector<platform::WindowInfo> window_list(void* d) override { return real_.window_list(d); }
  unsigned long toplevel_id(platform::NativeWindow w) override { return real_.toplevel_id(w); }
  void take_focus(platform::NativeWindow w) override { real_.take_focus(w); }
  bool focus_in_other_client(void* d) override { return real_.focus_in_other_client(d); }
  platform::FrameExtents frame_extents(platform::NativeWindow w) override { return real_.frame_extents(w); }
  bool ctrl_down(void* d) override { return real_.ctrl_down(d); }
  bool owns_window_at(void* d, int x, int y) override { return real_.owns_window_at(d, x, y); }
  void sync(void* d) override { real_.sync(d); }
  std::vector<std::string> calls;

 private:
  platform::WindowSystem& real_;
};

// A window mapped before it is click-through could catch the pointer for a moment. The wrapper is
// declared before the layer, so it is still there when the layer is destroyed.
TEST_F(HoverWindows, LayerIsClickThroughBeforeItsFirstMap) {
  RecordingWindowSystem ws(*ws_);
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, ws);
  layer->show({{"Open File", 10, 10, 90, 28}}, 200, 200);
  // Stops the test on an empty list, since `front()` on an empty vector is undefined.
  ASSERT_FALSE(ws.calls.empty());
  EXPECT_EQ(ws.calls.front(), "click-through") << "the first draw maps the window";
}

// Line 1 of the layer below lies at (210,240)-(400,258) on screen.
const std::vector<InteractLine> kTwoLines = {{"Open File", 10, 10, 90, 28}, {"Save the document", 10, 40, 200, 58}};

TEST_F(HoverWindows, PointerRestingOnALineGetsItsTextWithoutAnotherMove) {
  test::run_capture({"xdotool", "mousemove", "220", "250"});
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  layer->show(kTwoLines, 200, 200);
  pump(100);
  EXPECT_EQ(layer->model().hover_index(), 1) << "shown under the pointer: the line is hovered";
  // The placeholder is drawn in the same red as a translation, so its pixel count serves as the
  // baseline: the translated text must exceed it by more than 15.
  const int placeholder = XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40);
  EXPECT_GT(placeholder, 0) << "its placeholder shows";
  EXPECT_GT(XProbe::count_colour(screen(210, 240, 190, 18), 0xB3D4FC), 100) << "in the hovered look";
  layer->_on_line_translated(1, "保存文档");
  pump(50);
  EXPECT_GT(XProbe::count_near(screen(405, 235, 200, 30), 0xE53935, 40), placeholder + 15);

  // The pointer reaches line 0 with no move passed on (the hook throttles); the translation's arrival finds it.
  test::run_capture({"xdotool", "mousemove", "230", "218"});
  layer->_on_line_translated(0, "打开文件");
  pump(50);
  EXPECT_EQ(layer->model().hover_index(), 0);
  EXPECT_GT(XProbe::count_near(screen(295, 205, 120, 30), 0xE53935, 40), 15);

  layer->on_mouse_move(700, 390);  // off the first line
  pump(50);
  EXPECT_EQ(XProbe::count_near(screen(295, 205, 120, 30), 0xE53935, 40), 0) << "its text goes";
  EXPECT_GT(XProbe::count_colour(screen(210, 210, 80, 18), 0xD4E6FC), 50) << "it keeps the translated look";
  EXPECT_EQ(XProbe::count_colour(screen(210, 210, 80, 18), 0xB3D4FC), 0);
}

TEST_F(HoverWindows, SuspendedLayerLeavesTheScreenAndComesBackAsItIsThen) {
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  test::run_capture({"xdotool", "mousemove", "700", "390"});
  layer->show(kTwoLines, 200, 200);
  pump(100);
  ASSERT_GT(XProbe::count_colour(screen(210, 240, 190, 18), 0xE8F0FE), 100);
  layer->suspend();
  pump(50);
  EXPECT_EQ(XProbe::count_colour(screen(205, 205, 200, 60), 0xE8F0FE), 0);
  // The suspended layer must take the translation into its model without drawing it, so that
  // resume can paint the line in its translated look.
  layer->_on_line_translated(1, "保存文档");  // the eager batch may answer meanwhile
  pump(50);
  EXPECT_EQ(XProbe::count_colour(screen(205, 205, 200, 60), 0xD4E6FC), 0) << "nothing shows while suspended";
  layer->resume();
  pump(100);
  EXPECT_TRUE(layer->visible());
  EXPECT_GT(XProbe::count_colour(screen(210, 240, 190, 18), 0xD4E6FC), 100) << "back with the translated look";
  EXPECT_EQ(XProbe::count_colour(screen(190, 190, 300, 90), 0x010101), 0);
}

// Runs each event against both kinds of eager translation. A hover layer drops what arrives after
// its cancel flag is set, while a range mark clears the flag at its start and then keeps its
// results even if the flag is set again. A failing batch or a hidden layer leaves both without a
// translation.
TEST_F(HoverWindows, EagerTranslationOfHoverLayersAndRangeMarks) {
  struct Case {
    const char* name;
    bool range_mark;
    const char* event;  // "", "cancel before", "cancel during", "cancel after the first part", "fails", "hidden"
    bool translated;    // the second line
    const char* console;
  };
  const Case cases[] = {
      {"hover layer", false, "", true, ""},
      {"hover layer, cancelled before it starts", false, "cancel before", false, ""},
      {"hover layer, cancelled during the batch", false, "cancel during", false, ""},
      {"hover layer, cancelled after the first part came back", false, "cancel after the first part", false, ""},
      {"hover layer, failing batch", false, "fails", false, "[交互翻译] 批量翻译异常: offline"},
      {"hover layer hidden before it starts", false, "hidden", false, ""},
      {"range mark", true, "", true, ""},
      {"range mark, cancelled before it starts", true, "cancel before", true, ""},
      {"range mark, cancelled during the batch", true, "cancel during", true, ""},
      {"range mark, cancelled after the first part came back", true, "cancel after the first part", true, ""},
      {"range mark, failing batch", true, "fails", false, "[范围标记] 批量翻译异常: offline"},
      {"range mark hidden before it starts", true, "hidden", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string event = c.event;
    auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
    test::run_capture({"xdotool", "mousemove", "700", "390"});
    layer->show(kTwoLines, 200, 200);
    if (event == "hidden") layer->hide();
    // Declared outside the worker and captured by reference; joining the worker within the same
    // pass keeps it valid for as long as it is used.
    std::atomic<bool> cancel{event == "cancel before"};
    int batches = 0;
    // Stands in for the translation service. It sets the flag or fails at the point the row names,
    // and its answers carry surrounding spaces so that the final text shows whether `clean` was
    // applied.
    const BatchFn batch = [&](const std::vector<std::string>& texts, const BatchProgress& progress) {
      ++batches;
      if (event == "cancel during") cancel = true;
      if (event == "cancel after the first part") {
        progress({" 译文 ", ""});
        cancel = true;
      }
      if (event == "fails") throw std::runtime_error("offline");
      return std::vector<std::string>(texts.size(), " 译文 ");
    };
    const CleanFn clean = [](const std::string& t) { return t == " 译文 " ? std::string("译文") : t; };
    // The hover layer's translation is given the flag itself, the range mark's just a callback
    // that clears it. That is why a later cancel stops the one and not the other.
    const EagerTranslation how = c.range_mark ? range_mark_translation(batch, clean, [&] { cancel = false; })
                                              : hover_layer_translation(batch, clean, cancel);
    ::testing::internal::CaptureStdout();
    // The join blocks the Tk thread, so the translation must post its results without waiting for
    // that thread, or the two would deadlock. It also makes `batches` and the model safe to read
    // without a lock.
    std::thread([&] { run_eager_translation(layer, layer->model().line_texts(), how); }).join();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Posted results reach the layer during this pump, so the model is checked after it.
    pump(50);
    EXPECT_EQ(layer->model().has_translation(1), c.translated);
    if (c.translated) EXPECT_EQ(layer->model().hover_text(1), "译文");
    if (event == "cancel after the first part")
      EXPECT_TRUE(layer->model().has_translation(0)) << "the first part is handed over as it comes";
    EXPECT_NE(printed.find(c.console), std::string::npos) << printed;
    // In these cases the service must not be called at all: discarding its answer afterwards would
    // still have cost a request.
    if (event == "hidden" || (event == "cancel before" && !c.range_mark)) EXPECT_EQ(batches, 0);
    if (c.range_mark && event == "cancel before") EXPECT_FALSE(cancel.load()) << "a range mark clears the event";
    layer->hide();
  }
}

TEST_F(HoverWindows, WindowsOfTheProgramAreFoundUnderAPoint) {
  void* display = tk_->x_display();
  EXPECT_TRUE(ws_->owns_window_at(display, 300, 300)) << "the backdrop, a toplevel of this program";
  // The backdrop ends at x 899 and y 499, so nothing of this program lies here yet.
  EXPECT_FALSE(ws_->owns_window_at(display, 1000, 700)) << "the bare root";
  tk_->call({"toplevel", ".dialog", "-background", "#DDDDDD", "-width", 200, "-height", 100});
  tk_->call({"wm", "geometry", ".dialog", "+950+600"});
  pump(100);
  EXPECT_TRUE(ws_->owns_window_at(display, 1000, 650)) << "a managed toplevel";
  auto layer = std::make_shared<InteractLayer>(LayerKind::highlight, tk_, config_, *ws_);
  // The line covers (960,460)-(1150,490), beyond the backdrop's right edge. Over the backdrop the
  // answer would be true because of the window underneath, and the layer being passed over would
  // not show.
  layer->show({{"Open File", 10, 10, 200, 40}}, 950, 450);
  pump(100);
  EXPECT_FALSE(ws_->owns_window_at(display, 1000, 470)) << "a click-through layer is passed like the pointer is";
  // The other window opens at (980, 620), on top of the dialog that spans x 950 to 1149 and y 600
  // to 699. The point (1000, 640) lies in both, so the topmost window has to decide.
  test::ChildProcess other({std::string(QV_BINARY_DIR) + "/tests/support/qv_text_window", "980", "620", "14", "Open File"}, {}, test::make_temp_dir("other") / "log");
  ASSERT_TRUE(other.wait_for_output("ready", std::chrono::seconds(10)));
  pump(100);
  EXPECT_FALSE(ws_->owns_window_at(display, 1000, 640)) << "another program's window above ours";
}

TEST_F(HoverWindows, StageIndicatorFollowsAndFades) {
  StageIndicator indicator(tk_, config_, *ws_);
  indicator.show("ocr", 300, 300);
  pump(50);
  // The 26 px square sits 16 px right of the pointer and is centred on its height: 300 + 16 = 316
  // and 300 - 13 = 287.
  EXPECT_EQ(tk_->call({"winfo", "rootx", indicator.window_path()}), "316");
  EXPECT_EQ(tk_->call({"winfo", "rooty", indicator.window_path()}), "287");
  EXPECT_GT(XProbe::count_near(screen(316, 287, 26, 26), 0x2196F3, 8), 5);
  EXPECT_EQ(XProbe::count_colour(screen(316, 287, 26, 26), 0x010101), 0);
  // Centring would give 5 - 13 = -8, above the screen, so the position is held at 2.
  indicator._update_position(400, 5);
  pump(20);
  EXPECT_EQ(tk_->call({"winfo", "rooty", indicator.window_path()}), "2");

  indicator.show("done", 300, 300);
  // The path is taken while the window still exists, because the end of the fade destroys it and
  // the check below needs the old name.
  const std::string fading_window = indicator.window_path();
  pump(150);
  EXPECT_TRUE(indicator.model().fading());
  // Together with the 150 ms before, this makes 550 ms, well past the 400 ms fade.
  pump(400);
  EXPECT_FALSE(indicator.model().stage()) << "the fade ends hidden after 400 ms";
  EXPECT_EQ(tk_->call({"winfo", "exists", fading_window}), "0");

  config_.set(cfg::INDICATOR_MODE, "silent");
  // The indicator was built before the setting changed, so the mode has to be read at each show
  // and not just once at construction.
  indicator.show("ocr", 300, 300);
  EXPECT_FALSE(indicator.model().stage());
}

}  // namespace
}  // namespace qv
