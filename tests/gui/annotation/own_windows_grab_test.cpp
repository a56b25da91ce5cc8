// Both grabs of the screen with the program's other windows shown: a selection (Alt+2, Alt+3) takes them off the
// screen until it closes, a hover grab paints their rectangles out. Real floats, toolbar, hint, popup and settings
// window over another program's window of English lines.
#include <future>

#include "float_fixture.h"
#include "hover/hover_parts.h"
#include "hover/own_windows.h"
#include "panel/settings_window.h"
#include "screenshot/ocr_popup.h"
#include "screenshot/selection_overlay.h"
#include "tests/support/program_run.h"

namespace qv {
namespace {

class NoSettingsHost : public SettingsHost {
 public:
  explicit NoSettingsHost(Config& c) : config_(c) {}
  Config& config() override { return config_; }
  TextTranslator* translator() override { return nullptr; }
  void refresh_pathway_line() override {}
  void refresh_hotkey_display() override {}
  std::filesystem::path resource_dir() const override { return {}; }

 private:
  Config& config_;
};

// The hover box around (400, 250) with the default settings, as screen pixels.
constexpr Rect kBox{80, 100, 640, 300};

class OwnWindowsGrab : public FloatToolbar {
 protected:
  std::vector<uint32_t> screen(const Rect& r) { return probe_.grab(r.left, r.top, r.width, r.height); }
  static uint32_t at(const Image& rgb, int x, int y) {
    const cv::Vec3b p = rgb.mat().at<cv::Vec3b>(y, x);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  static bool inside(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
      if (r.contains({x, y})) return true;
    return false;
  }
};

TEST_F(OwnWindowsGrab, NeitherGrabHoldsTheProgramsOtherWindows) {
  auto other = test::start_text_window(60, 80, {"Open File", "Save the current document before closing",
                                                "Export the selected pages as a portable document", "Print",
                                                "Close the window and quit the program"},
                                       dir_ / "window.log");
  ASSERT_TRUE(other->wait_for_output("ready", std::chrono::seconds(10)));
  pump(300);
  const auto clean = screen(kBox);

  FloatContext& f = open({100, 120, 300, 90});
  ASSERT_FALSE(toolbar().empty());
  shot_->_show_copy_hint(nullptr);
  auto popup = std::make_shared<OcrPopup>(tk_, *line_front_, *ws_);
  popup->_show_ocr_popup({"Save the document"}, false, {});
  tk({"wm", "geometry", popup->window(), "+450+150"});
  NoSettingsHost host(*config_);
  SettingsWindow settings(tk_, host);
  settings._open_settings();
  pump(400);
  OwnWindows own(*tk_, *ws_);
  const auto shown = own.shown();
  std::vector<Rect> rects;
  for (const auto& w : shown) rects.push_back(w.rect);
  for (const std::string& path : {f.win, toolbar(), popup->window()}) {
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& w) { return w.path == path; });
    ASSERT_NE(it, shown.end()) << path;
    EXPECT_TRUE(intersection(it->rect, kBox)) << path << " lies in the box";
  }
  ASSERT_GE(shown.size(), 5u) << "float, toolbar, hint, popup and settings window";

  {
    SCOPED_TRACE("hover grab");
    ScreenCapture capture(*config_);
    ClearedCapture cleared(capture, *tk_, [&] { return GrabClearing{false, rects}; });
    auto job = std::async(std::launch::async, [&] { return cleared.capture_around_mouse(400, 250); });
    while (job.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) tk({"update"});
    const CaptureResult cap = job.get();
    ASSERT_EQ((Rect{cap.left, cap.top, cap.image.width(), cap.image.height()}), kBox);
    const uint32_t flat = at(cap.image, f.offset.x + 10 - kBox.left, f.offset.y + 10 - kBox.top);
    int blanked = 0, changed = 0, unflat = 0;
    for (int y = 0; y < kBox.height; ++y)
      for (int x = 0; x < kBox.width; ++x) {
        const uint32_t p = at(cap.image, x, y);
        if (inside(rects, kBox.left + x, kBox.top + y)) {
          ++blanked;
          unflat += p != flat;
        } else {
          changed += p != clean[size_t(y) * kBox.width + x];
        }
      }
    EXPECT_GT(blanked, 300 * 90);
    EXPECT_EQ(unflat, 0) << "the program's windows are painted out in one colour";
    EXPECT_EQ(changed, 0) << "the rest is the screen as it is";
  }
  {
    SCOPED_TRACE("selection grab");
    const std::string float_win = f.win;
    ASSERT_TRUE(own.withdraw([&](const std::string& path) { return path == float_win; }));
    pump(100);
    Image grabbed;
    SelectionOverlay overlay(tk_, *ws_, [&](const Image& region, int, int, bool) { grabbed = region; },
                             [&] { own.restore(); });
    overlay.start(false);
    overlay._on_press(kBox.left, kBox.top);
    overlay._on_drag(kBox.right(), kBox.bottom());
    overlay._on_release(kBox.right(), kBox.bottom());
    pump(200);
    ASSERT_EQ(grabbed.width(), kBox.width);
    const Rect float_rect = ws_->screen_rect(f.native());
    int changed = 0;
    for (int y = 0; y < kBox.height; ++y)
      for (int x = 0; x < kBox.width; ++x)
        if (!float_rect.contains({kBox.left + x, kBox.top + y}))
          changed += at(grabbed, x, y) != clean[size_t(y) * kBox.width + x];
    EXPECT_EQ(changed, 0) << "only the float, which the user may take again, is in the frozen screen";
    pump(300);
    for (const auto& w : shown) {
      EXPECT_EQ(tk({"winfo", "ismapped", w.path}), "1") << w.path << " is back";
      EXPECT_EQ(ws_->screen_rect({tk_->x_display(), tk_->x_window(w.path)}), w.rect) << w.path << " where it was";
    }
  }
  tk({"destroy", popup->window()});
}

}  // namespace
}  // namespace qv
