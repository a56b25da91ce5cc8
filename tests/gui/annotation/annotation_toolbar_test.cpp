// The shared annotation toolbar on Xvfb: building and placing, owner switches, buttons clicked through XTEST,
// the grip, the drop-downs and the tooltip.
#include "tests/gui/annotation/annotation_fixture.h"
#include "tests/support/process.h"

namespace qv::test {
namespace {

class Toolbar : public AnnotationGui {
 protected:
  std::string win() { return toolbar_->shared_toolbar_win(); }
  int x_of(const std::string& w) { return tk_int({"winfo", "rootx", w}); }
  int y_of(const std::string& w) { return tk_int({"winfo", "rooty", w}); }
  // In screen coordinates; y is the first row below the canvas.
  Point canvas_bottom_left(const TestFloat& f) {
    return {x_of(f.canvas), y_of(f.canvas) + tk_int({"winfo", "height", f.canvas})};
  }
  // Finds a button by its exact label among the bar's direct children. A missing label fails the
  // test but does not stop it, and the empty path is returned.
  std::string button(const std::string& text) {
    for (const auto& child : split(tk({"winfo", "children", win() + ".bar"})))
      if (tk({"winfo", "class", child}) == "Button" && tk({child, "cget", "-text"}) == text) return child;
    ADD_FAILURE() << "no button " << text;
    return {};
  }
  Point centre(const std::string& w) {
    return {x_of(w) + tk_int({"winfo", "width", w}) / 2, y_of(w) + tk_int({"winfo", "height", w}) / 2};
  }
  // The events come from another process through the X server, so the pump afterwards gives them
  // time to arrive and be handled.
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    run_capture(args);
    pump(60);
  }
  void click(const std::string& w) {
    const Point c = centre(w);
    xdotool({"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"});
  }
  // Generates the press inside Tk, so the pointer stays where it is and nothing needs to be
  // uncovered.
  void press_icon(const std::string& key) {
    tk({"event", "generate", toolbar_->section_icons().at(key), "<ButtonPress-1>", "-x", 5, "-y", 5});
    pump(30);
  }
};

TEST_F(Toolbar, BuiltUnderItsCanvasWithNoToolHighlightedAndFollowsTheFloat) {
  TestFloat& f = open_float(10, 100, 1260, 200);
  EXPECT_TRUE(win().empty());
  f.engine->_show_toolbar();
  pump(60);
  ASSERT_TRUE(toolbar_->toolbar_exists());
  EXPECT_EQ(toolbar_->shared_toolbar_engine(), f.engine.get());
  EXPECT_FALSE(f.engine->active()) << "showing the toolbar does not enter annotation mode";
  ASSERT_EQ(toolbar_->tool_buttons().size(), 12u);
  for (const auto& [tool, path] : toolbar_->tool_buttons())
    EXPECT_EQ(tk({path, "cget", "-background"}), "#2D2D2D") << tool;
  const int tw = tk_int({"winfo", "reqwidth", win()});
  // The centring formula below holds only while the toolbar is narrower than the canvas.
  ASSERT_LT(tw, 1260);
  // Centred under the canvas: a toolbar 1000 wide would start at 10 + 260 / 2 = 140.
  EXPECT_EQ(x_of(win()), 10 + (1260 - tw) / 2);
  // The canvas ends at 100 + 200 = 300 and the toolbar keeps a gap of 4.
  EXPECT_EQ(y_of(win()), 304);
  EXPECT_EQ(toolbar_->thickness_var(), 2);
  EXPECT_EQ(toolbar_->dash_var(), "solid");

  f.engine->set_tool("ellipse");
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("ellipse"), "cget", "-background"}), "#3C3C3C");
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("ellipse"), "cget", "-foreground"}), "white");
  // The recolour button keeps its own gold text while another tool is highlighted.
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("recolor"), "cget", "-foreground"}), "#FFD700");
  f.engine->set_tool("text");
  // The text button is drawn with canvas items, so its highlight is read from the item tagged
  // glyph and not from a widget option.
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("text"), "itemcget", "glyph", "-fill"}), "white");
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("ellipse"), "cget", "-background"}), "#2D2D2D");

  // The stay-on-top loop places it under the float wherever the float goes.
  tk({"wm", "geometry", f.win, "+40+300"});
  pump(80);
  EXPECT_EQ(x_of(win()), 40 + (1260 - tw) / 2);
  // 300 + 200 + 4, the same gap as before the move.
  EXPECT_EQ(y_of(win()), 504);

  toolbar_->set_penetrate_look(true);
  EXPECT_EQ(tk({toolbar_->penetrate_button(), "cget", "-background"}), "#FF8C00");
  toolbar_->set_penetrate_look(false);
  EXPECT_EQ(tk({toolbar_->penetrate_button(), "cget", "-foreground"}), "#4FC3F7");
}

TEST_F(Toolbar, NarrowCanvasPutsTheToolbarAtItsLeftEdge) {
  TestFloat& f = open_float(300, 200, 150, 100);
  f.engine->activate();
  pump(60);
  // Centring a toolbar wider than 150 would start it left of 300, so the canvas's left edge is the
  // limit.
  EXPECT_EQ(x_of(win()), 300);
  EXPECT_EQ(y_of(win()), 304);
  const int h = tk_int({"winfo", "height", win()});
  // The bounds are inclusive: 304 + h is one row past the last one and still counts, while x = 299
  // is just outside.
  EXPECT_TRUE(toolbar_->contains_screen_point(300, 304 + h));
  EXPECT_FALSE(toolbar_->contains_screen_point(299, 310));

  // A float being dragged takes the toolbar off the screen for a while.
  toolbar_->withdraw();
  pump(30);
  EXPECT_EQ(tk({"winfo", "ismapped", win()}), "0");
  toolbar_->reshow();
  pump(30);
  EXPECT_EQ(tk({"winfo", "ismapped", win()}), "1");
  f.engine->deactivate();
  EXPECT_TRUE(win().empty()) << "leaving annotation mode by default destroys the toolbar";
  EXPECT_EQ(toolbar_->shared_toolbar_engine(), nullptr);
  // With no toolbar standing, no point is inside it.
  EXPECT_FALSE(toolbar_->contains_screen_point(300, 310));
}

TEST_F(Toolbar, FloatInTheScreensBottomLeftCornerHasItsToolbarAboveIt) {
  // The float ends at 650 + 150 = 800, the bottom of the screen, so nothing fits below it.
  TestFloat& f = open_float(0, 650, 150, 150);
  f.engine->_show_toolbar();
  pump(60);
  const int th = tk_int({"winfo", "height", win()});
  EXPECT_EQ(x_of(win()), 0);
  // The gap of 4 is kept above the float too.
  EXPECT_EQ(y_of(win()), 650 - th - 4);
  // Just room above a float that reaches the bottom: the toolbar's top is the screen's.
  TestFloat& tall = open_float(200, th + 4, 900, 800 - th - 4);
  tall.engine->_show_toolbar();
  pump(60);
  EXPECT_EQ(y_of(win()), 0);
}

TEST_F(Toolbar, SwitchingOwnerCarriesModeAndToolButNotTheStyle) {
  TestFloat& a = open_float(50, 50, 300, 200);
  TestFloat& b = open_float(500, 50, 300, 200);
  a.engine->_show_toolbar();
  a.engine->set_tool("text");
  // Leaves a text input open with one character in it, so the switch has something to commit.
  press(a, 40, 40);
  key(a, "x");
  // Set while a still owns the toolbar, so the values seen after the switch must come from b's
  // engine.
  b.engine->set_thickness(5);
  b.engine->set_dash_style("dot");
  // An unknown style is ignored: the dash is still "dot" after the switch.
  b.engine->set_dash_style("wavy");

  toolbar_->_switch_shared_engine(b.engine.get());
  EXPECT_FALSE(a.engine->active());
  EXPECT_FALSE(a.engine->text_input_active());
  ASSERT_EQ(a.engine->items().size(), 1u) << "the open text was committed";
  EXPECT_TRUE(b.engine->active());
  EXPECT_EQ(b.engine->active_tool(), "text");
  EXPECT_EQ(toolbar_->thickness_var(), 5);
  EXPECT_EQ(toolbar_->dash_var(), "dot");
  EXPECT_EQ(tk({toolbar_->tool_buttons().at("text"), "itemcget", "frame", "-outline"}), "#AAAAAA");
  pump(60);
  // The canvas is narrower than the toolbar, so x is its left edge; y is 50 + 200 + 4.
  EXPECT_EQ(Point({x_of(win()), y_of(win())}), (Point{500, 254}));

  // A new float takes the toolbar over at once; the float that goes takes its toolbar with it.
  TestFloat& c = open_float(200, 400, 300, 100);
  c.engine->_show_toolbar();
  EXPECT_EQ(toolbar_->shared_toolbar_engine(), c.engine.get());
  EXPECT_FALSE(b.engine->active());
  EXPECT_TRUE(c.engine->active()) << "annotation mode moved with the toolbar";
  // Kept because win() is empty once the toolbar has gone, and the window's path is still needed
  // to ask Tk about it.
  const std::string toolbar_window = win();
  // Destroys c, the float opened last, and its engine with it; c must not be used after this.
  floats_.pop_back();
  EXPECT_TRUE(win().empty());
  EXPECT_EQ(tk({"winfo", "exists", toolbar_window}), "0");
}

TEST_F(Toolbar, ButtonsSendTheirCommandsToTheCurrentOwner) {
  TestFloat& a = open_float(500, 350, 400, 200);
  TestFloat& b = open_float(10, 50, 400, 200);
  a.engine->_show_toolbar();
  // b shows the toolbar last and so owns it; a stays open to reveal a command sent to the wrong
  // float.
  b.engine->_show_toolbar();
  pump(60);
  click(button("译"));
  click(button("透"));
  EXPECT_EQ(b.actions, (std::vector<std::string>{"translate", "penetrate"}));
  EXPECT_TRUE(a.actions.empty());

  // Picking a tool also enters annotation mode, which the drag needs to draw its rectangle.
  click(toolbar_->tool_buttons().at("rect"));
  EXPECT_TRUE(b.engine->active());
  drag(b, 10, 10, 80, 80);
  click(toolbar_->tool_buttons().at("recolor"));
  EXPECT_EQ(b.engine->active_tool(), "rect") << "调 recolours and is no tool";
  EXPECT_EQ(b.engine->items()[0].color, "#FF0000");
  // A second click moves the same item on to another colour.
  click(toolbar_->tool_buttons().at("recolor"));
  EXPECT_EQ(b.engine->items()[0].color, "#FF6600");
  // One undo after two recolours removes the rectangle itself, so the recolours are not undo steps
  // of their own.
  click(button("↩"));
  EXPECT_TRUE(b.engine->items().empty());
  click(button("↪"));
  EXPECT_EQ(b.engine->items().size(), 1u);
  click(button("⏹"));
  EXPECT_FALSE(b.engine->active());
  EXPECT_TRUE(toolbar_->toolbar_exists()) << "stop keeps the toolbar";
  // Clearing works although annotation mode has just been left.
  click(button("⌫"));
  EXPECT_TRUE(b.engine->items().empty());

  // The toolbar stays up without an owner, so its button can still be found and clicked. The count
  // stays at the two commands from before.
  toolbar_->_switch_shared_engine(nullptr);
  click(button("译"));
  EXPECT_EQ(b.actions.size(), 2u) << "without an owner a command is dropped";
}

TEST_F(Toolbar, GripDragFixesThePositionUntilTheToolbarIsBuiltAgain) {
  TestFloat& a = open_float(50, 50, 400, 200);
  TestFloat& b = open_float(600, 50, 400, 200);
  a.engine->_show_toolbar();
  pump(60);
  const Point start{x_of(win()), y_of(win())};
  // The grip is the first child of the bar.
  const std::string grip = split(tk({"winfo", "children", win() + ".bar"}))[0];
  const Point g = centre(grip);
  // Offsets count from where the grip was at the start, not from where the pointer or the toolbar
  // is now.
  auto at = [&](int dx, int dy) { return std::vector<std::string>{std::to_string(g.x + dx), std::to_string(g.y + dy)}; };
  // The X server keeps the button down between these calls, so one drag can span several of them.
  xdotool({"mousemove", at(0, 0)[0], at(0, 0)[1], "mousedown", "1"});
  xdotool({"mousemove", at(2, 2)[0], at(2, 2)[1], "mouseup", "1"});
  EXPECT_FALSE(toolbar_->fixed()) << "a press that does not move fixes nothing";
  xdotool({"mousemove", at(0, 0)[0], at(0, 0)[1], "mousedown", "1"});
  xdotool({"mousemove", at(2, 2)[0], at(2, 2)[1]});
  EXPECT_EQ(Point({x_of(win()), y_of(win())}), start) << "2 px do not move it";
  // Three pixels along one axis start the drag, though (2, 2) did not, so the two offsets are not
  // simply added up. The toolbar then moves by the full 3, not just by the part beyond the
  // threshold.
  xdotool({"mousemove", at(3, 0)[0], at(3, 0)[1]});
  EXPECT_EQ(Point({x_of(win()), y_of(win())}), (Point{start.x + 3, start.y}));
  // Moves the float while the button is still down, to show that the toolbar does not follow it
  // during a drag.
  tk({"wm", "geometry", a.win, "+80+90"});
  xdotool({"mousemove", at(43, 30)[0], at(43, 30)[1]});
  EXPECT_EQ(Point({x_of(win()), y_of(win())}), (Point{start.x + 43, start.y + 30})) << "the float's move is ignored";
  xdotool({"mouseup", "1"});
  EXPECT_TRUE(toolbar_->fixed());
  EXPECT_EQ(toolbar_->fixed_position(), (Point{start.x + 43, start.y + 30}));

  toolbar_->_switch_shared_engine(b.engine.get());
  pump(60);
  EXPECT_EQ(Point({x_of(win()), y_of(win())}), toolbar_->fixed_position()) << "the fixed place holds for every owner";

  // Hiding drops the fixed position, so the next toolbar is placed under its canvas again.
  toolbar_->hide();
  b.engine->_show_toolbar();
  pump(60);
  EXPECT_FALSE(toolbar_->fixed());
  EXPECT_EQ(Point({x_of(win()), y_of(win())}).y, canvas_bottom_left(b).y + 4);
}

TEST_F(Toolbar, SectionsOpenOneDropDownWhosePickGoesToTheOwner) {
  TestFloat& f = open_float(100, 100, 1100, 200);
  f.engine->_show_toolbar();
  pump(60);
  press_icon("color");
  const std::string popup = toolbar_->dropdown_win();
  ASSERT_TRUE(toolbar_->expanded_section() == std::string("color"));
  ASSERT_EQ(toolbar_->color_indicators().size(), 9u);
  const std::string icon = toolbar_->section_icons().at("color");
  EXPECT_EQ(tk({icon, "cget", "-background"}), "#3C3C3C");
  EXPECT_EQ(tk({toolbar_->color_indicators().at("#FF0000"), "cget", "-highlightbackground"}), "#888888");
  EXPECT_EQ(tk({toolbar_->color_indicators().at("#FFCC00"), "cget", "-highlightbackground"}), "#555555");
  const int pw = tk_int({"winfo", "reqwidth", popup});
  EXPECT_EQ(x_of(popup), x_of(icon) + (26 - pw) / 2);
  EXPECT_EQ(y_of(popup), y_of(icon) + 26 + 15);

  press_icon("color");
  EXPECT_EQ(tk({"winfo", "exists", popup}), "0") << "its icon closes it again";
  EXPECT_TRUE(toolbar_->color_indicators().empty());
  EXPECT_EQ(tk({icon, "cget", "-background"}), "#2D2D2D");

  press_icon("thickness");
  const std::string thickness_popup = toolbar_->dropdown_win();
  press_icon("dash");
  EXPECT_EQ(tk({"winfo", "exists", thickness_popup}), "0") << "one drop-down at a time";
  EXPECT_TRUE(toolbar_->expanded_section() == std::string("dash"));

  // Picks: the swatch's value goes to the owner and the drop-down closes.
  auto pick = [&](int index) {
    const std::string row = split(tk({"winfo", "children", toolbar_->dropdown_win() + ".in"}))[0];
    tk({"event", "generate", split(tk({"winfo", "children", row}))[index], "<ButtonPress-1>", "-x", 3, "-y", 3});
    pump(30);
  };
  pick(2);
  EXPECT_EQ(f.engine->dash_style(), "dot");
  EXPECT_EQ(toolbar_->dash_var(), "dot");
  EXPECT_TRUE(toolbar_->dropdown_win().empty());
  press_icon("thickness");
  pick(4);
  EXPECT_EQ(f.engine->thickness(), 8);
  press_icon("color");
  toolbar_->recolor().color_changed = false;
  pick(3);
  EXPECT_EQ(f.engine->color(), "#33CC33");
  EXPECT_TRUE(toolbar_->recolor().color_changed);

  // Opened again, each drop-down frames the owner's current value alone.
  auto framed = [&] {
    std::vector<size_t> at;
    const std::string row = split(tk({"winfo", "children", toolbar_->dropdown_win() + ".in"}))[0];
    const auto swatches = split(tk({"winfo", "children", row}));
    for (size_t i = 0; i < swatches.size(); ++i)
      if (tk({swatches[i], "cget", "-highlightbackground"}) == "#888888") at.push_back(i);
    return at;
  };
  for (const auto& [section, index] : {std::pair{"dash", 2u}, {"thickness", 4u}, {"color", 3u}}) {
    press_icon(section);
    EXPECT_EQ(framed(), std::vector<size_t>{index}) << section;
    press_icon(section);
  }

  // Focus elsewhere closes it 150 ms later.
  press_icon("color");
  EXPECT_EQ(tk({"focus"}), toolbar_->dropdown_win());
  tk({"focus", "-force", f.win});
  pump(40);
  EXPECT_FALSE(toolbar_->dropdown_win().empty());
  pump(250);
  EXPECT_TRUE(toolbar_->dropdown_win().empty());
}

TEST_F(Toolbar, DropDownNeverStartsLeftOfTheScreen) {
  TestFloat& f = open_float(100, 100, 400, 200);
  f.engine->_show_toolbar();
  pump(60);
  const int icon_x = x_of(toolbar_->section_icons().at("color"));
  // Drag the grip so that the colour icon sits near the screen's left edge.
  toolbar_->_on_grip_press(1000, 10);
  // Moves by 20 - icon_x, which brings the icon to x = 20: from 400 the pointer would go from 1000
  // to 620. A drop-down wider than 66 centred there would start left of 0.
  toolbar_->_on_grip_motion(1000 - icon_x + 20, 10);
  // Ending the drag fixes the position, so the toolbar is not put back under the float during the
  // pump.
  toolbar_->_on_grip_release();
  pump(60);
  press_icon("color");
  EXPECT_EQ(x_of(toolbar_->dropdown_win()), 0);
}

TEST_F(Toolbar, TooltipShowsAboveTheToolbarAndHidesOnLeave) {
  TestFloat& f = open_float(100, 300, 1100, 200);
  f.engine->_show_toolbar();
  pump(60);
  const std::string b = button("译");
  tk({"event", "generate", b, "<Enter>"});
  pump(30);
  const std::string tip = toolbar_->tooltip_win();
  ASSERT_FALSE(tip.empty());
  EXPECT_EQ(tk({"winfo", "ismapped", tip}), "1");
  EXPECT_EQ(tk({tip + ".l", "cget", "-text"}), "翻译(F)");
  // The tooltip's lower edge touches the toolbar's top.
  EXPECT_EQ(y_of(tip) + tk_int({"winfo", "reqheight", tip}), y_of(win()));
  // The tolerance covers the half pixels lost when centres are halved as integers.
  EXPECT_NEAR(x_of(tip) + tk_int({"winfo", "reqwidth", tip}) / 2.0, centre(b).x, 1.5);
  tk({"event", "generate", b, "<Leave>"});
  pump(30);
  // Leaving only unmaps the window, so the next button can show it again with new text.
  EXPECT_EQ(tk({"winfo", "ismapped", tip}), "0");
  tk({"event", "generate", toolbar_->tool_buttons().at("text"), "<Enter>"});
  pump(30);
  EXPECT_EQ(tk({tip + ".l", "cget", "-text"}), "文字(T)");
  EXPECT_EQ(toolbar_->tooltip_win(), tip) << "one tooltip window, reused";
}

TEST_F(Toolbar, TypingGoesOnAfterADropDownPickOrClose) {
  TestFloat& f = open_float(100, 100, 1100, 200);
  f.engine->_show_toolbar();
  f.engine->set_tool("text");
  pump(60);
  press(f, 50, 50);
  ws_->take_focus({tk_->x_display(), tk_->x_window(f.win)});  // as the float does when it opens
  // Real keys go to the window that holds the X focus, so they show who has the keyboard;
  // generated ones would not.
  xdotool({"key", "a", "b"});
  ASSERT_EQ(f.engine->text_buffer(), "ab");
  press_icon("thickness");
  ASSERT_EQ(tk({"focus"}), toolbar_->dropdown_win());
  const std::string row = split(tk({"winfo", "children", toolbar_->dropdown_win() + ".in"}))[0];
  // The fifth swatch is thickness 8.
  tk({"event", "generate", split(tk({"winfo", "children", row}))[4], "<ButtonPress-1>", "-x", 3, "-y", 3});
  pump(30);
  EXPECT_EQ(tk({"focus"}), f.win) << "the pick gives the keyboard back to the float";
  xdotool({"key", "c", "d"});
  EXPECT_EQ(f.engine->text_buffer(), "abcd");
  EXPECT_EQ(f.engine->thickness(), 8);

  // Closed by its icon, the drop-down hands the keyboard back as well.
  press_icon("color");
  // Closes the drop-down without a pick, so the focus has to come back on this path too.
  press_icon("color");
  xdotool({"key", "e"});
  EXPECT_EQ(f.engine->text_buffer(), "abcde");
  // Return commits the open text as one item.
  key(f, "Return");
  ASSERT_EQ(f.engine->items().size(), 1u);
  EXPECT_EQ(f.engine->items()[0].font_size, 18) << "committed at the thickness picked meanwhile";
}

}  // namespace
}  // namespace qv::test
