// Floats of screenshot translation joined to their real annotation engines and the one toolbar, on Xvfb: where the
// toolbar goes as floats open, are pressed, dragged and closed, what lies above what, and the keyboard after a menu.
#include "float_fixture.h"

namespace qv {
namespace {

// The steps run in order on one screen, and each starts from the state the last one left. Floats
// overlap on purpose: A spans y 100 to 300, B starts at y 400, and C later covers the bottom
// strip.
TEST_F(FloatToolbar, ToolbarFollowsTheFloatItServesOnTheScreenAndOnTopOfEveryFloat) {
  const Rect A{100, 100, 900, 200}, B{300, 400, 800, 150};
  // The toolbar's size stays 0 until the first float is open. The lambdas capture it by reference,
  // so the expected points use the measured values.
  int tw = 0, th = 0;
  std::vector<FloatContext*> floats;
  // The toolbar is centred below the float with a 4 pixel gap: for A at (100, 100), 200 high, its
  // top is 100 + 200 + 4 = 304.
  auto under = [&](int left, int top, const Rect& r) { return Point{left + (r.width - tw) / 2, top + r.height + 4}; };
  // A closed float keeps its entry in the vector, so the indices stay in opening order and D is
  // still 3 after B has gone.
  auto close = [&](size_t i) { shot_->_close_specific_float(floats[i]->win, floats[i]->canvas); };
  Point fixed;
  const struct {
    const char* step;
    std::function<void()> act;
    std::function<Point()> expected;
  } steps[] = {
      {"open A", [&] { floats.push_back(&open(A)); }, [&] { return under(100, 100, A); }},
      {"open B: it maps above the toolbar", [&] { floats.push_back(&open(B)); }, [&] { return under(300, 400, B); }},
      {"press A", [&] { click_at({150, 150}); }, [&] { return under(100, 100, A); }},
      {"drag A", [&] { drag({400, 250}, {460, 280}); }, [&] { return under(160, 130, A); }},
      {"press B", [&] { click_at({350, 450}); }, [&] { return under(300, 400, B); }},
      {"close B", [&] { close(1); }, [&] { return under(160, 130, A); }},
      {"open C at the bottom edge: above it",
       [&] { floats.push_back(&open({200, 650, 900, 150})); },
       [&] { return Point{200 + (900 - tw) / 2, 650 - th - 4}; }},
      {"open D at the right edge: on the screen",
       [&] { floats.push_back(&open({1150, 300, 130, 100})); },
       [&] { return Point{1280 - tw, 404}; }},
      {"close D: to the first float", [&] { close(3); }, [&] { return under(160, 130, A); }},
      {"grip drag",
       [&] {
         const std::string grip = tk({"lindex", tk({"winfo", "children", toolbar() + ".bar"}), 0});
         const Point g{tk_int({"winfo", "rootx", grip}) + 5, tk_int({"winfo", "rooty", grip}) + 5};
         // The target is worked out before the drag, because toolbar_at() gives a different answer
         // once the grip has moved. From here on the toolbar no longer follows a pressed float.
         fixed = {toolbar_at().x - 40, toolbar_at().y + 50};
         drag(g, {g.x - 40, g.y + 50});
       },
       [&] { return fixed; }},
      {"press C: the dragged place holds", [&] { click_at({300, 700}); }, [&] { return fixed; }},
  };
  for (const auto& s : steps) {
    s.act();
    // Measured once, after the first act and before the first expected(), which needs both sizes.
    if (!tw) {
      tw = tk_int({"winfo", "reqwidth", toolbar()});
      th = tk_int({"winfo", "reqheight", toolbar()});
    }
    const Point want = s.expected();
    // The toolbar is placed from the event loop, so wait up to two seconds for it. A timeout is
    // not checked here; the comparison below reports it together with the step's name.
    pump_until([&] { return toolbar_at() == want; }, 2000);
    EXPECT_EQ(toolbar_at(), want) << s.step << " float A at " << testing::PrintToString(floats[0]->offset)
                                  << " owner " << (toolbar_->owner() == floats.back()->engine.get());
    // Checked after each step for all floats still open, since a newly mapped or raised window can
    // land above the toolbar.
    for (const auto& ctx : shot_->float_contexts()) EXPECT_TRUE(above(toolbar(), ctx->win)) << s.step;
  }
}

// The toolbar keeps itself above the floats, so a menu or overlay has to win against repeated
// raising, not just at the moment it opens.
TEST_F(FloatToolbar, MenuAndSelectionOverlayStayAboveTheToolbar) {
  open({100, 100, 900, 300});
  // The float ends at y 400 and its toolbar starts at 404, so a menu opened at y 200 is long
  // enough to reach down over it.
  click_at({500, 200}, 3);
  const std::string menu = shot_->context_menu();
  ASSERT_EQ(tk({"winfo", "ismapped", menu}), "1");
  pump(200);  // twenty passes of the toolbar's loop
  EXPECT_TRUE(above(menu, toolbar())) << "the menu's middle rows lie over the toolbar";
  xdo({"key", "Escape"});
  pump(100);

  shot_->start();
  pump(300);
  ASSERT_TRUE(shot_->selection_open());
  EXPECT_TRUE(above(shot_->selection().sel_win, toolbar())) << "nothing of the frozen screen can be clicked";
  shot_->_cancel();
  pump(100);
  EXPECT_TRUE(above(toolbar(), shot_->float_contexts().back()->win)) << "back on top once they are gone";
}

// Opening a menu takes the focus from the float. The active tool must survive that, or the next
// drag would move the float instead of drawing.
TEST_F(FloatToolbar, AfterTheContextMenuADragStillDraws) {
  FloatContext& f = open({100, 100, 600, 300});
  xdo({"key", "alt+r"});
  ASSERT_TRUE(engine(f).active());
  click_at({300, 200}, 3);
  xdo({"key", "Escape"});
  pump(200);
  EXPECT_TRUE(engine(f).active()) << "the menu's focus change is no loss to another program";
  // The same gesture moves a float when no tool is active, so both the item count and the
  // unchanged offset are checked.
  drag({200, 150}, {320, 230});
  EXPECT_EQ(engine(f).items().size(), 1u);
  EXPECT_EQ(f.offset, (Point{100, 100})) << "the float did not move";
  xdo({"key", "ctrl+z"});
  EXPECT_TRUE(engine(f).items().empty()) << "the keyboard is the float's again";
}

// The float's corner is at (100, 100), so the click at (200, 150) means image point (100, 50) at
// zoom 1.0. That point must be stored unchanged although the zoom differs when the text is
// committed.
TEST_F(FloatToolbar, TextInputStaysShownThroughAZoomAndLandsOnItsImagePoint) {
  FloatContext& f = open({100, 100, 400, 200});
  xdo({"key", "alt+t"});
  click_at({200, 150});
  xdo({"key", "a", "b"});
  click_at({200, 150}, 4);  // one wheel notch: the float redraws at 1.1
  ASSERT_NE(f.display.zoom_level, 1.0);
  // Tk lists canvas items from the lowest to the topmost, so the last id in the list is the one
  // drawn over the others.
  const auto all = tk({f.canvas, "find", "all"});
  const auto input = tk({f.canvas, "find", "withtag", "annot_temp"});
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(all.substr(all.rfind(' ') + 1), input) << "the input is the topmost item";
  // This letter is typed after the redraw. Getting "abc" shows that the input kept both its
  // earlier text and the keyboard.
  xdo({"key", "c", "Return"});
  ASSERT_EQ(engine(f).items().size(), 1u);
  EXPECT_EQ(engine(f).items()[0].text, "abc");
  EXPECT_EQ(engine(f).items()[0].coords[0], (PointF{100, 50}));
}

TEST_F(FloatToolbar, SelectingATextOnAnotherFloatClearsTheFirstHighlight) {
  std::vector<FloatContext*> floats{&open({100, 100, 400, 200}), &open({600, 100, 400, 200})};
  for (FloatContext* f : floats) {
    // The render call names no float, so the switch before it decides which canvas receives the
    // added result.
    shot_->_switch_to_float_context(f->win);
    f->display.translate_results.push_back({"你好", 20, 20, 200, 40, 14});
    shot_->_render_float_canvas();
  }
  pump(100);
  // This click and the one on the second float both hit local point (40, 40), as 140 - 100 = 40
  // and 640 - 600 = 40.
  click_at({140, 140});
  EXPECT_FALSE(tk({floats[0]->canvas, "find", "withtag", "sel_highlight"}).empty());
  click_at({640, 140});
  EXPECT_FALSE(tk({floats[1]->canvas, "find", "withtag", "sel_highlight"}).empty());
  EXPECT_TRUE(tk({floats[0]->canvas, "find", "withtag", "sel_highlight"}).empty()) << "one highlight at a time";
}

}  // namespace
}  // namespace qv
