// The recognition popup under a window manager: it opens on its float's monitor, keeps its place when it widens,
// and Ctrl+A selects its text.
#include <cstdio>

#include "screenshot_fixture.h"
#include "tests/gui/panel_tray/virtual_monitors.h"

namespace qv {
namespace {

class PopupWmTest : public ScreenshotTest {
 protected:
  std::shared_ptr<OcrPopup> open_popup(const std::string& text) {
    auto popup = std::make_shared<OcrPopup>(tk_, *line_front_, *ws_);
    popup->_show_ocr_popup({text}, false, {});
    pump_until([&] { return tk({"winfo", "ismapped", popup->window()}) == "1"; });
    pump(200);
    return popup;
  }
  // Where the window itself is: `wm geometry` reads "+0+0" for a window the manager placed.
  Point corner(const std::string& win) {
    return {tk_int({"winfo", "rootx", win}), tk_int({"winfo", "rooty", win})};
  }
  // The manager's frame on the right of the window, as the manager announces it.
  int frame_right(const std::string& title) {
    const auto shown = probe_.find_by_name(title);
    if (shown.empty()) return 0;
    const std::string out = test::run_capture({"xprop", "-id", std::to_string(shown[0].id), "_NET_FRAME_EXTENTS"});
    int left = 0, right = 0;
    const size_t eq = out.find("= ");
    if (eq != std::string::npos) std::sscanf(out.c_str() + eq + 2, "%d, %d", &left, &right);
    return right;
  }
};

TEST_F(PopupWmTest, WideningKeepsTheCornerMovingOnlyAsFarAsTheMonitorNeeds) {
  const struct {
    const char* what;
    std::optional<Point> moved_to;
  } cases[] = {{"where the manager placed it", std::nullopt}, {"near the left edge", Point{50, 120}},
               {"too far right for the wide size", Point{400, 120}}};
  for (const auto& c : cases) {
    auto popup = open_popup("Save the document");
    if (c.moved_to) {
      tk({"wm", "geometry", popup->window(), "+" + std::to_string(c.moved_to->x) + "+" + std::to_string(c.moved_to->y)});
      pump(300);
    }
    const Point before = corner(popup->window());
    const int room = 1280 - 1200 - frame_right("识别结果");
    tk({popup->en2zh_button(), "invoke"});
    ASSERT_TRUE(pump_until([&] { return !popup->translating(); }, 20000));
    pump(300);
    EXPECT_EQ(tk({"winfo", "width", popup->window()}), "1200") << c.what;
    EXPECT_EQ(corner(popup->window()), (Point{std::min(before.x, room), before.y}))
        << c.what << " from " << before.x << "," << before.y;
    tk({"destroy", popup->window()});
  }
}

TEST_F(PopupWmTest, ARecognitionPopupOpensOnItsFloatsMonitor) {
  test::VirtualMonitors monitors({{"LEFT", {0, 0, 640, 800}, true}, {"RIGHT", {640, 0, 640, 800}, false}});
  make_translator();
  const struct {
    const char* what;
    Point float_at;
    Rect monitor;
  } cases[] = {{"a float on the right monitor", {800, 300}, {640, 0, 640, 800}},
               {"a float on the left monitor", {100, 300}, {0, 0, 640, 800}}};
  for (const auto& c : cases) {
    shot_->_show_and_translate(solid(200, 100, {230, 230, 230}), c.float_at.x, c.float_at.y);
    pump(150);
    const size_t open_before = shot_->popups().size();
    shot_->_do_recognize_action();
    ASSERT_TRUE(pump_until([&] { return shot_->popups().size() > open_before; }, 20000)) << c.what;
    const std::string win = shot_->popups().back()->window();
    ASSERT_TRUE(pump_until([&] { return tk({"winfo", "ismapped", win}) == "1"; })) << c.what;
    pump(200);
    const Point at = corner(win);
    EXPECT_TRUE(c.monitor.contains(at) && c.monitor.contains({at.x + 599, at.y + 399}))
        << c.what << ": the popup at " << at.x << "," << at.y;
  }
}

TEST_F(PopupWmTest, CtrlASelectsTheWholeText) {
  auto popup = open_popup("Save the document\nPrint");
  tk({"focus", "-force", popup->source_box()});
  // The cursor is put inside the second line, so the selection has to reach back to text before
  // it.
  tk({popup->source_box(), "mark", "set", "insert", "2.3"});
  pump(100);
  test::run_capture({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  pump(100);
  EXPECT_EQ(tk({popup->source_box(), "get", "sel.first", "sel.last"}), "Save the document\nPrint");
  tk({"destroy", popup->window()});
}

}  // namespace
}  // namespace qv
