// How floats route to their annotation engines and the shared toolbar. The annotation subsystem is not joined
// here: a small recording engine and toolbar stand in for it, keeping only the state the floats read.
#include "screenshot_fixture.h"

namespace qv {
namespace {

class RecordingToolbar : public AnnotationToolbar {
 public:
  FloatAnnotations* owner() const override { return owner_; }
  bool window_exists() const override { return exists_; }
  void _switch_shared_engine(FloatAnnotations& engine) override;
  void _hide_toolbar() override {
    exists_ = false;
    owner_ = nullptr;
  }
  void withdraw() override { ++withdrawn; }
  void reshow() override {}
  void set_penetrate_look(bool on) override { orange = on; }
  std::optional<Rect> screen_rect() const override { return std::nullopt; }

  FloatAnnotations* owner_ = nullptr;
  bool exists_ = false;
  bool orange = false;
  int withdrawn = 0;
};

// Logs the input, tool and undo calls it receives; the other state changes are visible only
// through its fields. All engines of a test write to one log, so entries keep their order across
// floats.
class RecordingEngine : public FloatAnnotations {
 public:
  RecordingEngine(RecordingToolbar& toolbar, std::vector<std::string>& log) : toolbar_(toolbar), log_(log) {}
  bool active() const override { return active_; }
  std::string active_tool() const override { return tool_; }
  bool text_input_active() const override { return text_input; }
  void set_view_params(double, int, int, int) override {}
  void render_all() override {}
  // The comma operator logs first and then yields true, which reports the press as handled.
  bool on_press(int, int) override { return log("press"), true; }
  bool on_drag(int, int) override { return log("drag"), true; }
  bool on_release(int, int) override { return log("release"), true; }
  void activate() override {
    active_ = true;
    _show_toolbar();
  }
  // With false the toolbar is left untouched. A switch between engines needs that, as hiding would
  // close the window the next engine is about to take over.
  void deactivate(bool hide_toolbar) override {
    active_ = false;
    if (hide_toolbar) toolbar_._hide_toolbar();
  }
  // Choosing a tool also turns annotation mode on, except for "recolor", which is logged but
  // changes neither the current tool nor the mode.
  void set_tool(const std::string& tool) override {
    log("tool " + tool);
    if (tool == "recolor") return;
    tool_ = tool;
    active_ = true;
  }
  void _finalize_text_input() override { text_input = false; }
  bool _on_text_key(const std::string& keysym, const std::string&) override { return log("key " + keysym), true; }
  void undo() override { log("undo"); }
  void redo() override { log("redo"); }
  void clear_all() override {}
  std::optional<size_t> find_item_at(int, int) const override { return std::nullopt; }
  std::optional<size_t> find_text_at(int, int) const override { return std::nullopt; }
  bool item_is_text(size_t) const override { return false; }
  void start_edit_text(size_t) override {}
  void _show_toolbar() override {
    toolbar_.owner_ = this;
    toolbar_.exists_ = true;
  }
  void _position_toolbar() override {}

  bool active_ = false;
  bool text_input = false;
  std::string tool_ = "rect";

 private:
  void log(const std::string& what) { log_.push_back(what); }
  RecordingToolbar& toolbar_;
  std::vector<std::string>& log_;
};

// The former owner is deactivated before the new one is entered. Switching to the engine that
// already owns the toolbar must not deactivate it, hence the comparison.
void RecordingToolbar::_switch_shared_engine(FloatAnnotations& engine) {
  if (owner_ && owner_ != &engine) owner_->deactivate(false);
  owner_ = &engine;
}

class AnnotationSeamTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    toolbar_ = std::make_shared<RecordingToolbar>();
    // The factory runs for each float that needs an engine, and every engine gets the same toolbar
    // and log.
    make_translator(
        {toolbar_, [this](const FloatSite&) { return std::make_unique<RecordingEngine>(*toolbar_, log_); }});
  }
  FloatContext& open(int x, int y) {
    shot_->_show_and_translate(solid(200, 100, {200, 200, 200}), x, y);
    pump(80);
    return *shot_->float_contexts().back();
  }
  // The cast holds because the factory above makes no other type of engine. The float must have
  // its engine already.
  static RecordingEngine& engine(FloatContext& f) { return static_cast<RecordingEngine&>(*f.engine); }

  std::shared_ptr<RecordingToolbar> toolbar_;
  std::vector<std::string> log_;
};

TEST_F(AnnotationSeamTest, TheToolbarFollowsTheLastOpenedOrPressedFloatAndTheClosingOfItsOwner) {
  FloatContext& a = open(100, 100);
  FloatContext& b = open(400, 100);
  EXPECT_EQ(toolbar_->owner(), b.engine.get()) << "a new float takes the toolbar over";
  // The first float covers x 100 to 300 and the second starts at 400, so this point lies in the
  // first one alone.
  move(150, 150);
  xdo({"click", "1"});
  EXPECT_EQ(toolbar_->owner(), a.engine.get()) << "a press makes its float's engine the owner";

  shot_->_close_specific_float(a.win, a.canvas);
  EXPECT_EQ(toolbar_->owner(), b.engine.get()) << "the toolbar passes to the other float";
  EXPECT_TRUE(toolbar_->window_exists());
  shot_->_close_specific_float(b.win, b.canvas);
  EXPECT_FALSE(toolbar_->window_exists()) << "and goes with the last one";
}

TEST_F(AnnotationSeamTest, InAnnotationModeADragDrawsAndAltBSwitchesTheModeAndTheToolbar) {
  FloatContext& f = open(100, 100);
  xdo({"key", "alt+b"});  // the toolbar is shown, so Alt+B takes it away
  EXPECT_FALSE(toolbar_->window_exists());
  xdo({"key", "alt+b"});
  EXPECT_FALSE(engine(f).active()) << "no owner: nothing happens";
  move(150, 150);
  // The press makes this float's engine the owner again without showing the toolbar, so the next
  // Alt+B has an engine to activate.
  xdo({"click", "1"});
  xdo({"key", "alt+b"});
  EXPECT_TRUE(engine(f).active());
  EXPECT_TRUE(toolbar_->window_exists());

  // Drops what the earlier click and keys may have logged, so that the exact comparison covers the
  // drag alone.
  log_.clear();
  drag({150, 150}, {190, 180});
  EXPECT_EQ(log_, (std::vector<std::string>{"press", "drag", "drag", "release"}));
  EXPECT_EQ(f.offset, (Point{100, 100})) << "the float stays where it is";
  xdo({"key", "Return"});
  EXPECT_FALSE(engine(f).active());

  drag({150, 150}, {190, 180});
  // The pointer went 40 right and 30 down, so the offset goes from (100, 100) to (140, 130).
  EXPECT_EQ(f.offset, (Point{140, 130})) << "out of annotation mode a drag moves the float";
  EXPECT_GT(toolbar_->withdrawn, 0);
}

TEST_F(AnnotationSeamTest, ToolKeysFollowTheSettingsAndTakeOverFixedKeys) {
  // Set before the float opens, so the key is already in place for it. Alt+Q below is not set here
  // and shows a default key at work.
  config_->set(cfg::HOTKEY_SS_RECT, "alt+x");
  FloatContext& f = open(100, 100);
  move(150, 150);
  log_.clear();
  xdo({"key", "alt+q"});
  xdo({"key", "alt+x"});
  xdo({"key", "ctrl+z"});
  EXPECT_EQ(log_, (std::vector<std::string>{"tool auto_rect", "tool rect", "undo"}));
  EXPECT_FALSE(f.display.penetrate_mode) << "Alt+X now selects a tool on this float";
  shot_->_toggle_penetrate_mode();
  EXPECT_TRUE(toolbar_->orange) << "the toolbar's click-through button shows the mode";
}

TEST_F(AnnotationSeamTest, SpaceAndEscapeGoToAnOpenTextInput) {
  FloatContext& f = open(100, 100);
  // Gives Space something to hide: with no translation present, an unchanged display would prove
  // nothing.
  f.display.translate_results = {{"译", 0, 0, 10, 10, 9}};
  engine(f).text_input = true;
  move(150, 150);
  log_.clear();
  xdo({"key", "space"});
  xdo({"key", "Escape"});
  EXPECT_EQ(log_, (std::vector<std::string>{"key space", "key Escape"}));
  EXPECT_TRUE(f.display.show_translated) << "the display did not cycle";
  EXPECT_EQ(shot_->float_contexts().size(), 1u) << "the float did not close";
  // Return is not passed on as a text key; it reaches the engine through _finalize_text_input,
  // which clears the flag.
  xdo({"key", "Return"});
  EXPECT_FALSE(engine(f).text_input) << "Return commits the input";
}

}  // namespace
}  // namespace qv
