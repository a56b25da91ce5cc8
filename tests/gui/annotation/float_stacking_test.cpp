// Under a window manager (openbox on the test's Xvfb): what lies above what once the program has put its windows in
// order, where a float's hint goes beside its toolbar, and which focus changes end annotation mode.
#include "float_fixture.h"

namespace qv {
namespace {

class FloatStacking : public FloatToolbar {
 protected:
  // Alt+D on the float, as a user gives it: the recognition popup it opens, once the manager shows it.
  std::string recognize(FloatContext& f) {
    click_at({f.offset.x + 20, f.offset.y + 20});
    const size_t before = shot_->popups().size();
    xdo({"key", "alt+d"});
    if (!pump_until([&] { return shot_->popups().size() > before; }, 20000)) return "";
    const std::string popup = shot_->popups().back()->window();
    pump_until([&] { return tk({"winfo", "ismapped", popup}) == "1"; });
    return popup;
  }
  // Windows of ours lie on the screen in this order, top first.
  bool stacked(const std::vector<std::string>& top_first) {
    const auto order = probe_.stacking();
    long last = static_cast<long>(order.size());
    for (const std::string& path : top_first) {
      const unsigned long id = probe_.top_level_of(tk_->x_window(path));
      const long at = std::find(order.begin(), order.end(), id) - order.begin();
      if (at >= last) return false;
      last = at;
    }
    return true;
  }
  std::string names(const std::vector<std::string>& top_first) {
    std::string out;
    for (const std::string& path : top_first) out += path + " ";
    return out;
  }
  // A managed toplevel kept above others, as the program's main window is.
  std::string managed_above(const std::string& name, Rect r) {
    const std::string path = "." + name;
    tk_->call({"toplevel", path, "-background", "#C0C0C0", "-width", r.width, "-height", r.height});
    tk_->call({"wm", "attributes", path, "-topmost", 1});
    tk_->call({"wm", "geometry", path, tk::geometry(r.width, r.height, r.left, r.top)});
    pump_until([&] { return tk({"winfo", "ismapped", path}) == "1"; });
    pump(200);
    return path;
  }
  void close_everything() {
    for (const auto& popup : shot_->popups()) tk({"destroy", popup->window()});
    while (!shot_->float_contexts().empty()) {
      const auto f = shot_->float_contexts().front();
      shot_->_close_specific_float(f->win, f->canvas);
    }
    pump(200);
  }
};

// Each row opens its windows on a screen of no others and names ours in the order they must end in, top first.
TEST_F(FloatStacking, WindowsSettleInTheirOrder) {
  // The program's main window is always there, managed and kept above others: the manager maps a popup just
  // above it, which is under every float.
  const std::string main = managed_above("main", {700, 500, 300, 200});
  const struct {
    const char* situation;
    std::function<std::vector<std::string>()> open;
  } rows[] = {
      {"a recognition popup opened over its float",
       [&]() -> std::vector<std::string> {
         FloatContext& a = open({100, 100, 600, 300});
         return {recognize(a), toolbar(), a.win, main};
       }},
      {"a float opened while a popup is open",
       [&]() -> std::vector<std::string> {
         FloatContext& a = open({100, 100, 600, 300});
         const std::string popup = recognize(a);
         FloatContext& b = open({300, 350, 500, 200});
         return {toolbar(), b.win, popup, a.win, main};
       }},
  };
  for (const auto& row : rows) {
    const std::vector<std::string> expected = row.open();
    EXPECT_TRUE(pump_until([&] { return stacked(expected); }, 3000)) << row.situation << ": " << names(expected);
    pump(300);  // and it stays so
    EXPECT_TRUE(stacked(expected)) << row.situation << ", a moment later";
    close_everything();
  }
}

TEST_F(FloatStacking, TheClickThroughHintNeverCoversTheToolbar) {
  const Rect screen{0, 0, 1280, 800};
  const struct {
    const char* where;
    Rect float_rect;
  } cases[] = {{"top edge", {300, 0, 600, 150}},     {"bottom edge", {300, 650, 600, 150}},
               {"left edge", {0, 300, 300, 150}},    {"right edge", {980, 300, 300, 150}},
               {"middle", {300, 300, 600, 150}}};
  auto rect_of = [&](const std::string& w) {
    return Rect{tk_int({"winfo", "rootx", w}), tk_int({"winfo", "rooty", w}), tk_int({"winfo", "width", w}),
                tk_int({"winfo", "height", w})};
  };
  for (const auto& c : cases) {
    FloatContext& f = open(c.float_rect);
    click_at({c.float_rect.left + 20, c.float_rect.top + 20});
    xdo({"key", "alt+x"});
    pump(100);
    std::string hint;
    for (const std::string& w : shot_->cover_windows())
      if (w.rfind(f.win + ".hint", 0) == 0) hint = w;
    ASSERT_FALSE(hint.empty()) << c.where;
    const Rect h = rect_of(hint), t = rect_of(toolbar());
    EXPECT_FALSE(intersection(h, t)) << c.where << ": hint " << h.left << "," << h.top << " " << h.width << "x"
                                     << h.height << ", toolbar " << t.left << "," << t.top;
    EXPECT_EQ(keep_inside(h, screen), h) << c.where;
    shot_->_toggle_penetrate_mode();
    close_everything();
  }
}

// The float's own menu keeps annotation mode; another application taking the focus ends it.
TEST_F(FloatStacking, AnnotationModeEndsOnlyWhenAnotherApplicationTakesTheFocus) {
  test::ChildProcess other({"/usr/bin/xmessage", "-geometry", "+900+600", "another application"}, {}, dir_ / "other.log");
  const auto shown = probe_.wait_for_window("xmessage", 10000);
  ASSERT_TRUE(shown);
  FloatContext& f = open({100, 100, 600, 300});
  const struct {
    const char* what;
    std::function<void()> act;
    bool stays;
  } steps[] = {
      {"the float's menu posted, then Esc",
       [&] {
         click_at({300, 200}, 3);
         xdo({"key", "Escape"});
       },
       true},
      {"a click on another application's window", [&] { click_at({shown->x + 10, shown->y + 10}); }, false},
  };
  for (const auto& s : steps) {
    ws_->take_focus(f.native());
    pump(100);
    if (!engine(f).active()) xdo({"key", "alt+r"});
    ASSERT_TRUE(engine(f).active()) << s.what;
    s.act();
    pump(300);
    EXPECT_EQ(engine(f).active(), s.stays) << s.what;
  }
  drag({200, 150}, {320, 230});
  EXPECT_TRUE(engine(f).items().empty()) << "a drag on the float draws nothing then";
}

TEST_F(FloatStacking, SaveDialogAndMenuLieAboveTheFloatAndTheToolbar) {
  FloatContext& f = open({100, 100, 900, 400});
  ASSERT_TRUE(above(toolbar(), f.win));

  // The dialog waits in its own event loop: look at the screen from a timer, then cancel it as a user would.
  std::string dialog;
  bool over_float = false, over_toolbar = false, still_over = false;
  tk_->after(800, [&] {
    for (const std::string& w : shot_->cover_windows())
      if (tk({"winfo", "class", w}) == "TkFDialog") dialog = w;
    if (dialog.empty()) return;
    over_float = above(dialog, f.win);
    over_toolbar = above(dialog, toolbar());
    tk_->after(300, [&] {  // thirty passes of the toolbar's loop later
      still_over = above(dialog, toolbar()) && above(dialog, f.win);
      test::run_capture({"xdotool", "key", "Escape"});
    });
  });
  tk_->after(8000, [&] { tk({"destroy", dialog}); });  // never left hanging
  shot_->_save_float_image();
  ASSERT_FALSE(dialog.empty()) << "the dialog opened";
  EXPECT_TRUE(over_float) << "the file list and the Save button show";
  EXPECT_TRUE(over_toolbar);
  EXPECT_TRUE(still_over);
  pump(200);
  EXPECT_TRUE(above(toolbar(), f.win)) << "once it is gone the float and its toolbar are on top again";

  click_at({500, 250}, 3);
  const std::string menu = shot_->context_menu();
  ASSERT_EQ(tk({"winfo", "ismapped", menu}), "1");
  pump(300);
  EXPECT_TRUE(above(menu, f.win));
  EXPECT_TRUE(above(menu, toolbar())) << "no row of the menu under the toolbar";
  xdo({"key", "Escape"});
}

}  // namespace
}  // namespace qv
