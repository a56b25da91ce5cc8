// The recognition popup under a window manager: it keeps its place when it widens, and Ctrl+A selects its text.
#include <cstdio>

#include "screenshot_fixture.h"

namespace qv {
namespace {

class PopupWmTest : public ScreenshotTest {
 protected:
  // Waits until Tk reports the popup mapped, then pumps 200 ms more so that the window manager's
  // own moves and resizes are handled before a test reads positions.
  std::shared_ptr<OcrPopup> open_popup(const std::string& text) {
    auto popup = std::make_shared<OcrPopup>(tk_, *line_front_, *ws_);
    popup->_show_ocr_popup({text}, false, {});
    pump_until([&] { return tk({"winfo", "ismapped", popup->window()}) == "1"; });
    pump(200);
    return popup;
  }
  // Uses the same coordinates that "wm geometry +x+y" sets, those of the outer frame, so a
  // position set here can be compared directly with the one read back.
  Point corner(const std::string& win) {
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(tk({"wm", "geometry", win}).c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    return {x, y};
  }
};

TEST_F(PopupWmTest, WideningKeepsTheLeftEdgeUnlessTheMonitorEndsFirst) {
  struct Case {
    int x;
    bool kept;  // else the popup's right edge meets the screen's
  } cases[] = {{50, true}, {70, true}, {400, false}};
  // The widened popup takes 1200 of the screen's 1280 px: from x = 50 or 70 it ends at 1250 or
  // 1270 and fits, from 400 it would end at 1600.
  for (const Case& c : cases) {
    auto popup = open_popup("Save the document");
    tk({"wm", "geometry", popup->window(), "+" + std::to_string(c.x) + "+120"});
    pump(300);
    ASSERT_EQ(corner(popup->window()).x, c.x);
    tk({popup->en2zh_button(), "invoke"});
    ASSERT_TRUE(pump_until([&] { return !popup->translating(); }, 20000));
    pump(300);
    EXPECT_EQ(tk({"winfo", "width", popup->window()}), "1200");
    const int left = corner(popup->window()).x;
    // The right edge is measured from rootx, the inside of the frame, so the range checked below
    // leaves up to 20 px for a border.
    const int right = std::atoi(tk({"winfo", "rootx", popup->window()}).c_str()) + 1200;
    if (c.kept)
      EXPECT_EQ(left, c.x);
    else
      EXPECT_TRUE(right <= 1280 && right > 1260) << left << " .. " << right;
    EXPECT_EQ(corner(popup->window()).y, 120);
    tk({"destroy", popup->window()});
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
