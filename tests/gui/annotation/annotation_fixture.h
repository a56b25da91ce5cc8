/*
 * Puts real Tk canvases with an annotation engine behind them on the screen, so that generated
 * events take the path of a user's mouse and the result can be read back from the canvas. The
 * fixture owns one interpreter and one toolbar, which the floats share; opening a float binds its
 * canvas to its own engine. Gesture helpers generate an event and run Tk's event loop before they
 * return, so a test can check the outcome on its next line. Floats refer to the toolbar and the
 * interpreter, so they have to be torn down first.
 */
#pragma once
// In-process annotation tests on Xvfb: stand-in floats (a borderless toplevel with a canvas) that route the left
// button to their engine as a float does, and helpers to read the canvas back through Tk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "annotation/annotation_engine.h"
#include "annotation/shared_toolbar_state.h"

namespace qv::test {

// Plays the engine's host: requests such as translate() only append a name to actions, so a test
// can check which float was asked, and in what order.
class TestFloat : public AnnotationHost {
 public:
  TestFloat(tk::Interp& tk, SharedToolbarState& toolbar, const std::shared_ptr<tk::Interp>& shared, int x, int y,
            int w, int h)
      : tk_(tk), commands_(tk) {
    // Counts through the whole process, so a later test's float never reuses an earlier window
    // path.
    static int n = 0;
    win = ".float" + std::to_string(++n);
    canvas = win + ".c";
    tk.call({"toplevel", win, "-borderwidth", 0, "-highlightthickness", 0});
    // Without a window manager's frame or placement the canvas sits exactly at x, y, which the
    // position checks rely on.
    tk.call({"wm", "overrideredirect", win, 1});
    tk.call({"wm", "geometry", win,
             std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y)});
    tk.call({"canvas", canvas, "-width", w, "-height", h, "-background", "white", "-highlightthickness", 0,
             "-borderwidth", 0});
    tk.call({"pack", canvas});
    engine = std::make_unique<AnnotationEngine>(shared, canvas, toolbar, *this);
    engine->set_view_params(1.0, 0, w, h);
    // Tk fills in %x and %y, which arrive as a[0] and a[1]. The inner lambda copies the member
    // pointer because it runs long after this constructor has returned.
    auto route = [&](const char* event, auto handler) {
      tk.call({"bind", canvas, event, tk::Arg{commands_.add([this, handler](const std::vector<std::string>& a) {
                                                 (engine.get()->*handler)(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()));
                                                 return std::string();
                                               }),
                                               "%x", "%y"}});
    };
    route("<ButtonPress-1>", &AnnotationEngine::on_press);
    route("<B1-Motion>", &AnnotationEngine::on_drag);
    route("<ButtonRelease-1>", &AnnotationEngine::on_release);
    // The float's own keys, to see which ones the text input lets through.
    for (const char* key : {"<Escape>", "<space>", "<Control-z>", "<Return>"})
      tk.call({"bind", win, key, commands_.add([this, key] { float_keys.push_back(key); })});
  }
  // The engine goes while its canvas still exists. commands_ is a member, so it outlives this body
  // and the bindings vanish with the window before their commands do.
  ~TestFloat() override {
    engine.reset();
    tk_.eval({"destroy", win});
  }

  std::string float_window() override { return win; }
  void translate() override { actions.push_back("translate"); }
  void toggle_view() override { actions.push_back("toggle"); }
  void recognize() override { actions.push_back("recognize"); }
  void toggle_penetrate() override { actions.push_back("penetrate"); }

  std::string win, canvas;
  std::unique_ptr<AnnotationEngine> engine;
  std::vector<std::string> actions, float_keys;

 private:
  tk::Interp& tk_;
  tk::CommandSet commands_;
};

class AnnotationGui : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("annotation_gui_tests", &error);
    // A failed assertion leaves SetUp here, before the null interpreter is used.
    ASSERT_TRUE(tk_) << error;
    tk_->call({"wm", "withdraw", "."});
    ws_ = platform::make_window_system();
    toolbar_ = std::make_unique<SharedToolbarState>(tk_, *ws_);
  }
  // Users go before what they use: floats, then the toolbar, then the interpreter. ws_ stays until
  // the fixture itself is destroyed, so the toolbar's reference to it holds.
  void TearDown() override {
    floats_.clear();
    toolbar_.reset();
    tk_.reset();
  }

  // The reference stays valid when more floats are opened, since the vector moves only the owning
  // pointers. It dies when its entry is removed.
  TestFloat& open_float(int x, int y, int w, int h) {
    floats_.push_back(std::make_unique<TestFloat>(*tk_, *toolbar_, tk_, x, y, w, h));
    pump(50);
    return *floats_.back();
  }
  // Runs at least one update, even for 0 ms, and keeps Tk's timers firing until the time is up.
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
  }
  std::string tk(const std::vector<tk::Arg>& args) { return tk_->call(args); }
  int tk_int(const std::vector<tk::Arg>& args) { return std::atoi(tk_->call(args).c_str()); }

  // Left-button gestures as Tk delivers them to the canvas.
  void press(const TestFloat& f, int x, int y) { event(f, "<ButtonPress-1>", x, y, 0); }
  // State 256 is X's Button1Mask; without it the event would not match the <B1-Motion> binding.
  void motion(const TestFloat& f, int x, int y) { event(f, "<Motion>", x, y, 256); }
  void release(const TestFloat& f, int x, int y) { event(f, "<ButtonRelease-1>", x, y, 256); }
  // Passes through the midpoint first: from (10, 10) to (80, 80) the motions are at (45, 45) and
  // (80, 80).
  void drag(const TestFloat& f, int x0, int y0, int x1, int y1) {
    press(f, x0, y0);
    motion(f, (x0 + x1) / 2, (y0 + y1) / 2);
    motion(f, x1, y1);
    release(f, x1, y1);
  }
  void key(const TestFloat& f, const char* keysym, unsigned state = 0) {
    tk({"event", "generate", f.win, "<KeyPress>", "-keysym", keysym, "-state", static_cast<int>(state)});
    tk({"update"});
  }

  // Canvas items by tag.
  std::vector<std::string> find(const TestFloat& f, const char* tag) {
    return split(tk({f.canvas, "find", "withtag", tag}));
  }
  std::vector<double> coords(const TestFloat& f, const std::string& item) {
    std::vector<double> out;
    for (const auto& v : split(tk({f.canvas, "coords", item}))) out.push_back(std::atof(v.c_str()));
    return out;
  }
  std::string cget(const TestFloat& f, const std::string& item, const char* option) {
    return tk({f.canvas, "itemcget", item, option});
  }
  // Splits at white space only and knows no Tcl quoting, so it suits ids, numbers and window
  // paths. An empty result gives an empty vector.
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }

  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<platform::WindowSystem> ws_;
  std::unique_ptr<SharedToolbarState> toolbar_;
  std::vector<std::unique_ptr<TestFloat>> floats_;

 private:
  void event(const TestFloat& f, const char* type, int x, int y, int state) {
    tk({"event", "generate", f.canvas, type, "-x", x, "-y", y, "-state", state});
    tk({"update"});
  }
};

}  // namespace qv::test
