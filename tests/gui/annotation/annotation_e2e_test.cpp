// Annotating a float of the real program from outside: tool keys, drags, typing and the menu through XTEST, checked
// on the screen's pixels and in the saved file.
#include "tests/gui/hover/hover_fixture.h"

namespace qv::test {
namespace {

constexpr uint32_t kRed = 0xFF0000;

class AnnotationSession : public HoverSession {
 protected:
  // The pause gives the program time to draw the finished shape before the next key or check.
  void drag(int x1, int y1, int x2, int y2) {
    sweep(x1, y1, x2, y2);
    std::this_thread::sleep_for(200ms);
  }
  void click(int x, int y, int button = 1) {
    move(x, y);
    run_capture({"xdotool", "click", std::to_string(button)});
    std::this_thread::sleep_for(300ms);
  }
  int red_in(int x, int y, int w, int h) { return XProbe::count_near(probe_.grab(x, y, w, h), kRed, 60); }
  // Polls for up to 3 seconds until the region's state matches: more than 20 reddish pixels count
  // as shown, so a few stray ones neither make a shape nor spoil its absence.
  bool red_shows(int x, int y, int w, int h, bool shown) {
    return wait_pixels(x, y, w, h, [&](const auto& px) { return (XProbe::count_near(px, kRed, 60) > 20) == shown; },
                       3s);
  }
};

TEST_F(AnnotationSession, DrawUndoRedoTypeNumberAndSave) {
  const TextWindow w = start_over_lines("\"SHOW_STARTUP_TIP\": false", 300, 300);
  key("alt+2", 800ms);
  // The captured region starts 8 px before the text window and ends 8 px after it on each axis,
  // which is where the + 16 in the saved size below comes from.
  const int fx = w.x - 8, fy = w.y - 8;
  drag(fx, fy, w.x + w.width + 8, w.y + w.height + 8);
  ASSERT_TRUE(probe_.wait_for_window("qv_annot_toolbar1", 3000)) << app_->output();
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(red_in(fx, fy, w.width, w.height), 0) << "black text on white: nothing red yet";

  key("alt+r");
  drag(fx + 20, fy + 10, fx + 150, fy + 40);
  EXPECT_TRUE(red_shows(fx + 15, fy + 5, 140, 40, true)) << "a red rectangle";
  // The box is 130 by 30, so a 2 px outline covers about 2 * 2 * 160 = 640 pixels; more than three
  // quarters of that, 480, must be red.
  EXPECT_GT(red_in(fx + 15, fy + 5, 140, 40), 2 * 2 * (130 + 30) * 3 / 4) << "its whole outline";
  key("ctrl+z");
  EXPECT_TRUE(red_shows(fx + 15, fy + 5, 140, 40, false)) << "undone";
  key("ctrl+y");
  EXPECT_TRUE(red_shows(fx + 15, fy + 5, 140, 40, true)) << "redone";

  key("alt+t");
  click(fx + 220, fy + 12);
  run_capture({"xdotool", "type", "Hi"});
  key("Return");
  EXPECT_TRUE(red_shows(fx + 215, fy + 8, 60, 30, true)) << "the typed text";

  key("alt+n");
  click(fx + 320, fy + 12);
  EXPECT_TRUE(red_shows(fx + 315, fy + 8, 40, 30, true)) << "the circled number";
  key("alt+q");
  drag(fx + 380, fy + 10, fx + 430, fy + 40);
  key("Return");
  EXPECT_TRUE(red_shows(fx + 375, fy + 5, 60, 40, true)) << "a numbered call-out";

  // Save through the menu and the file dialog; the file holds the captured region as it was.
  const fs::path file = home_ / "saved.png";
  // A right click opens the menu at the pointer; the next click lands 30 px to the right and 10 px
  // lower.
  click(fx + 100, fy + w.height - 10, 3);
  click(fx + 130, fy + w.height, 1);  // the first entry, "保存图片", just below the pointer
  ASSERT_TRUE(probe_.wait_for_window("保存截图翻译图片", 5000)) << app_->output();
  std::this_thread::sleep_for(300ms);
  run_capture({"xdotool", "type", file.string()});
  key("Return");
  ASSERT_TRUE(wait_output_count("[截图翻译] 图片已保存: " + file.string(), 1, 5s)) << app_->output();
  const std::string size = run_capture({"identify", "-format", "%w %h", file.string()});
  EXPECT_EQ(size, std::to_string(w.width + 16) + " " + std::to_string(w.height + 16));
  const std::string rgb = run_capture({"convert", file.string(), "-depth", "8", "rgb:-"});
  // Raw RGB has three bytes per pixel and no header, so the length alone confirms the pixel count
  // before the loop walks it.
  ASSERT_EQ(rgb.size(), size_t(w.width + 16) * (w.height + 16) * 3);
  int red = 0, dark = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // char may be signed, in which case 0xFF would read as -1 and fail r > 200; the casts give 0
    // to 255.
    const auto r = uint8_t(rgb[i]), g = uint8_t(rgb[i + 1]), b = uint8_t(rgb[i + 2]);
    red += r > 200 && g < 80 && b < 80;
    dark += r < 100 && g < 100 && b < 100;
  }
  EXPECT_EQ(red, 0) << "annotations stay on the screen";
  EXPECT_GT(dark, 200) << "the lines' black text";
}

}  // namespace
}  // namespace qv::test
