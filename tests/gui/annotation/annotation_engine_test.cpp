// The annotation engine on a real canvas: drawing with the mouse at a zoom, the text input and its keys,
// selection, call-outs, history and recolour.
#include <algorithm>
#include <functional>

#include "tests/gui/annotation/annotation_fixture.h"

namespace qv::test {
namespace {

using Engine = AnnotationEngine;

// The zoom of 5 divides on the way in and multiplies on the way out: a drag from (10, 10) to (50,
// 30) is stored as (2, 2) to (10, 6), and its 2 px line is drawn 10 wide. The drag preview sits at
// the pointer's canvas coordinates.
TEST_F(AnnotationGui, RectangleDrawnAtZoomIsStoredInImagePixelsAndFollowsTheZoom) {
  TestFloat& f = open_float(100, 100, 500, 300);
  Engine& e = *f.engine;
  e.set_view_params(5.0, 0, 100, 60);
  e.activate();
  press(f, 10, 10);
  motion(f, 30, 20);
  ASSERT_EQ(find(f, "annot_temp").size(), 1u) << "a drag preview";
  EXPECT_EQ(coords(f, find(f, "annot_temp")[0]), (std::vector<double>{10, 10, 30, 20}));
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-width"), "2.0") << "previews are drawn unzoomed";
  motion(f, 50, 30);
  release(f, 50, 30);
  EXPECT_TRUE(find(f, "annot_temp").empty());
  ASSERT_EQ(e.items().size(), 1u);
  EXPECT_EQ(e.items()[0].coords, (std::vector<PointF>{{2, 2}, {10, 6}}));
  const auto drawn = find(f, "annot");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(tk({f.canvas, "type", drawn[0]}), "rectangle");
  EXPECT_EQ(coords(f, drawn[0]), (std::vector<double>{10, 10, 50, 30}));
  EXPECT_EQ(cget(f, drawn[0], "-width"), "10.0");

  // The float redraws at another zoom: the rectangle stays on the same image content.
  e.set_view_params(2.5, 0);
  // Removes what was drawn at the old zoom, so that index 0 below is the newly drawn rectangle.
  // Stored (2, 2) to (10, 6) times 2.5 gives (5, 5) to (25, 15), and the width 2 * 2.5 gives 5.
  tk({f.canvas, "delete", "annot"});
  e.render_all();
  EXPECT_EQ(coords(f, find(f, "annot")[0]), (std::vector<double>{5, 5, 25, 15}));
  EXPECT_EQ(cget(f, find(f, "annot")[0], "-width"), "5.0");
}

TEST_F(AnnotationGui, ShapesNeedTwoPixelsOfMovementAndStrokesNeedMotion) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  const struct {
    const char* tool;
    const char* type;
  } shapes[] = {{"rect", "rectangle"}, {"ellipse", "oval"}, {"line", "line"}, {"arrow", "line"}};
  // The arrow must stay last in the table: the -arrow check after the loop reads what the last
  // round left on the canvas.
  for (const auto& s : shapes) {
    e.clear_all();
    e.set_tool(s.tool);
    drag(f, 100, 100, 101, 101);
    EXPECT_TRUE(e.items().empty()) << s.tool;
    drag(f, 100, 100, 102, 101);
    ASSERT_EQ(e.items().size(), 1u) << s.tool;
    EXPECT_EQ(e.items()[0].tool, s.tool);
    EXPECT_EQ(tk({f.canvas, "type", find(f, "annot")[0]}), s.type);
  }
  EXPECT_EQ(cget(f, find(f, "annot")[0], "-arrow"), "last");

  e.clear_all();
  e.set_tool("marker");
  press(f, 50, 50);
  release(f, 50, 50);
  EXPECT_TRUE(e.items().empty()) << "a click without motion draws no stroke";
  press(f, 50, 50);
  motion(f, 60, 55);
  release(f, 60, 55);
  ASSERT_EQ(e.items().size(), 1u) << "one motion is enough";
  EXPECT_EQ(e.items()[0].coords.size(), 2u);
  e.clear_all();
  drag(f, 50, 50, 90, 80);
  ASSERT_EQ(e.items().size(), 1u);
  // The thickness in force is still the thin default, so 12 comes from the marker's own lower
  // bound.
  EXPECT_EQ(e.items()[0].thickness, 12) << "a marker is at least 12 px wide";
  EXPECT_EQ(e.items()[0].coords.size(), 3u) << "press and motions; the release point is not added";
  const std::string stroke = find(f, "annot")[0];
  EXPECT_EQ(cget(f, stroke, "-smooth"), "true");
  EXPECT_EQ(cget(f, stroke, "-capstyle"), "round");
}

TEST_F(AnnotationGui, PressOutsideTheImageLeavesAnnotationModeAndKeepsTheToolbar) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  e.set_view_params(1.0, 0, 200, 100);
  e.activate();
  EXPECT_EQ(tk({f.canvas, "cget", "-cursor"}), "crosshair");
  EXPECT_FALSE(e.on_press(250, 50));
  EXPECT_FALSE(e.active());
  EXPECT_TRUE(toolbar_->toolbar_exists());
  EXPECT_EQ(tk({f.canvas, "cget", "-cursor"}), "");
  // This press is inside the 200 by 100 image, unlike the one at x = 250, so the refusal comes
  // from the engine being inactive and not from the position.
  EXPECT_FALSE(e.on_press(50, 50)) << "an inactive engine leaves the press to the float";
}

TEST_F(AnnotationGui, TextInputTakesPrintableKeysAndLeavesTheRestToTheFloat) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  e.set_tool("text");
  press(f, 40, 50);
  release(f, 40, 50);
  ASSERT_TRUE(e.text_input_active());
  EXPECT_EQ(tk({"focus"}), f.win);
  // The third argument is the X modifier state: 1 is Shift, needed for the H and the exclamation
  // mark; the 4 further down is Control. The a and the BackSpace cancel out, which leaves "Hi! "
  // with its trailing space.
  for (const char* k : {"H", "i", "exclam", "space", "a", "BackSpace"}) key(f, k, k[0] == 'H' || k[0] == 'e');
  EXPECT_EQ(e.text_buffer(), "Hi! ");
  const auto preview = find(f, "annot_temp");
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_EQ(cget(f, preview[0], "-text"), "Hi! |");
  key(f, "z", 4);
  EXPECT_EQ(f.float_keys, (std::vector<std::string>{"<Control-z>"})) << "space went to the input, Ctrl+Z on";
  // Characters that mean something to Tcl reach the buffer as typed.
  for (auto [k, shift] : {std::pair{"bracketleft", 0}, {"braceright", 1}, {"dollar", 1}, {"backslash", 0}})
    key(f, k, shift);
  EXPECT_EQ(e.text_buffer(), "Hi! [}$\\");
  key(f, "Escape");
  EXPECT_FALSE(e.text_input_active());
  EXPECT_TRUE(e.items().empty()) << "Escape cancels";
  EXPECT_EQ(f.float_keys.size(), 1u) << "and does not reach the float";
  key(f, "Escape");
  EXPECT_EQ(f.float_keys.back(), "<Escape>") << "with the input closed the float has its keys back";

  // Return commits, trimmed; a text of spaces creates nothing.
  press(f, 40, 50);
  for (const char* k : {"space", "o", "k", "space", "Return"}) key(f, k);
  ASSERT_EQ(e.items().size(), 1u);
  EXPECT_EQ(e.items()[0].text, "ok");
  EXPECT_EQ(e.items()[0].coords[0], (PointF{40, 50}));
  press(f, 200, 200);
  key(f, "space");
  // Pressing elsewhere commits and starts anew in one step: the single space trims to nothing, so
  // the count stays at the 1 from "ok".
  press(f, 250, 250);
  EXPECT_EQ(e.items().size(), 1u) << "a press commits the spaces-only text, which creates nothing";
  EXPECT_TRUE(e.text_input_active()) << "and opens the next input";
}

// The key at 0 ms shows the bar, which turns at 500 ms, so the samples at 300 and 750 ms see it
// shown and hidden; a space stands in for the hidden bar. The b at 750 ms starts a new count. Had
// the old one gone on, its turn at 1000 ms would fall 250 ms after the b and the sample at 300 ms
// would miss the bar. The last sample, 1250 ms after the b, comes after two turns and sees the bar
// again.
TEST_F(AnnotationGui, BarBlinksEvery500msAndEveryKeyShowsIt) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  e.set_tool("text");
  press(f, 40, 50);
  key(f, "a");
  // The id is kept for the whole test, so the checks also need the preview to be updated in place
  // and not deleted and created anew.
  const std::string preview = find(f, "annot_temp")[0];
  pump(300);
  EXPECT_EQ(cget(f, preview, "-text"), "a|");
  pump(450);  // 750 ms
  EXPECT_EQ(cget(f, preview, "-text"), "a ");
  key(f, "b");
  EXPECT_EQ(cget(f, preview, "-text"), "ab|") << "a key restarts the blink with the bar shown";
  pump(300);
  EXPECT_EQ(cget(f, preview, "-text"), "ab|");
  pump(450);
  EXPECT_EQ(cget(f, preview, "-text"), "ab ");
  pump(500);
  EXPECT_EQ(cget(f, preview, "-text"), "ab|");
}

// The open input keeps its 14 points when the thickness changes to 8; the size of 18 that goes
// with 8 is applied at the commit. A text item holds its point size in thickness as well.
TEST_F(AnnotationGui, CommittedTextTakesTheStyleInForceAtCommitAndReEditsGoOnTop) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  e.set_tool("text");
  press(f, 40, 50);
  key(f, "x");
  e.set_thickness(8);
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-font"), "{Microsoft YaHei} 14") << "the preview keeps its size";
  key(f, "Return");
  ASSERT_EQ(e.items().size(), 1u);
  EXPECT_EQ(e.items()[0].font_size, 18);
  EXPECT_EQ(e.items()[0].thickness, 18);

  // Re-edit a red text with blue and thickness 8 current: stored blue at 18 points, on top.
  e.set_thickness(2);
  press(f, 100, 150);
  for (const char* k : {"r", "e", "d", "Return"}) key(f, k);
  e.set_tool("rect");
  drag(f, 200, 200, 260, 260);
  ASSERT_EQ(e.items().size(), 3u);
  e.set_color("#0066FF");
  e.set_thickness(8);
  // Re-editing takes the item out of the list while its input is open, hence 2 items. The commit
  // appends it, so the order changes from x, red, rectangle to x, rectangle, red.
  e.start_edit_text(1);
  EXPECT_EQ(e.items().size(), 2u);
  EXPECT_EQ(e.text_buffer(), "red");
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-text"), "red|");
  key(f, "Return");
  ASSERT_EQ(e.items().size(), 3u);
  EXPECT_EQ(e.items()[2].text, "red");
  EXPECT_EQ(e.items()[2].color, "#0066FF");
  EXPECT_EQ(e.items()[2].font_size, 18);

  // Deleting every character and committing brings the old text back unchanged, on top.
  e.start_edit_text(0);
  // The buffer holds one character, so two of the BackSpaces meet an empty buffer and must do no
  // harm. The colour check below is the telling one: blue is current, so red proves that the old
  // item came back, while 18 is also the current size.
  for (int i = 0; i < 3; ++i) key(f, "BackSpace");
  key(f, "Return");
  ASSERT_EQ(e.items().size(), 3u);
  EXPECT_EQ(e.items()[2].text, "x");
  EXPECT_EQ(e.items()[2].font_size, 18);
  EXPECT_EQ(e.items()[2].color, "#FF0000");
  EXPECT_EQ(find(f, "annot").size(), 3u);
  e.start_edit_text(0);  // the rectangle: not a text
  EXPECT_FALSE(e.text_input_active());
}

TEST_F(AnnotationGui, RectangleCalloutPlacesArrowAndNumberedTextThatUndoTakesInThreeSteps) {
  TestFloat& f = open_float(50, 50, 500, 300);
  Engine& e = *f.engine;
  e.set_tool("auto_rect");
  // The arrow's tail at (240, 100) carries the text and its head, the second point, is at (200,
  // 100), where the drag ended. The anchor sw puts the text's lower left corner on the tail, so
  // the text grows up and to the right.
  drag(f, 100, 100, 200, 100);
  ASSERT_EQ(e.items().size(), 2u);
  EXPECT_EQ(e.items()[1].tool, "arrow");
  EXPECT_EQ(e.items()[1].coords, (std::vector<PointF>{{240, 100}, {200, 100}}));
  ASSERT_TRUE(e.text_input_active());
  EXPECT_EQ(e.text_anchor(), "sw");
  const auto preview = find(f, "annot_temp");
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_EQ(cget(f, preview[0], "-text"), "①|");
  EXPECT_EQ(coords(f, preview[0]), (std::vector<double>{240, 100}));
  key(f, "a");
  key(f, "Return");
  ASSERT_EQ(e.items().size(), 3u);
  EXPECT_EQ(e.items()[2].text, "①a");
  EXPECT_EQ(e.items()[2].anchor, "sw");
  EXPECT_EQ(cget(f, find(f, "annot")[2], "-anchor"), "sw") << "drawn growing away from the shape";
  e.set_tool("auto_num");
  press(f, 300, 250);
  motion(f, 301, 250);
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-text"), "②") << "the call-out took number 1";
  // One pixel of movement still counts as a click, so this places the label ② alone, without an
  // arrow.
  release(f, 301, 250);

  // The list is rectangle, arrow, ①a, ②. Two undos take the label and the text and give number 1
  // back; two more take the arrow and the rectangle, and redo starts with the rectangle.
  e.undo();  // the label ②
  e.undo();
  EXPECT_EQ(e.items().size(), 2u);
  EXPECT_EQ(e.auto_annot_seq(), 1);
  e.undo();
  e.undo();
  EXPECT_TRUE(e.items().empty());
  EXPECT_TRUE(find(f, "annot").empty());
  e.redo();
  EXPECT_EQ(e.items().size(), 1u);
  EXPECT_EQ(e.items()[0].tool, "rect");
}

TEST_F(AnnotationGui, NumberedLabelsCountOnAndAnArrowComesOnlyWithADrag) {
  TestFloat& f = open_float(50, 50, 500, 400);
  Engine& e = *f.engine;
  e.set_tool("auto_num");
  drag(f, 20, 20, 21, 22);
  ASSERT_EQ(e.items().size(), 1u) << "a click places only the label";
  EXPECT_EQ(e.items()[0].text, "①");
  EXPECT_FALSE(e.text_input_active());

  press(f, 100, 100);
  motion(f, 300, 100);
  const auto preview = find(f, "annot_temp");
  ASSERT_EQ(preview.size(), 2u) << "label and arrow previews";
  EXPECT_EQ(cget(f, preview[0], "-text"), "②");
  release(f, 300, 100);
  ASSERT_EQ(e.items().size(), 3u);
  const AnnotationItem& label = e.items()[1];
  const AnnotationItem& arrow = e.items()[2];
  EXPECT_EQ(label.text, "②");
  EXPECT_EQ(label.coords[0], (PointF{100, 100}));
  // bbox gives left, top, right and bottom of the label as laid out, so the expected head position
  // follows the font in use and assumes no fixed size.
  const auto box = split(tk({f.canvas, "bbox", find(f, "annot")[1]}));
  const double right = std::atof(box[2].c_str());
  const double mid_y = (std::atof(box[1].c_str()) + std::atof(box[3].c_str())) / 2;
  EXPECT_NEAR(arrow.coords[1].y, mid_y, 1.5) << "the head points at the label's middle";
  EXPECT_GT(arrow.coords[1].x, right - 8) << "from the side towards the release";
  EXPECT_NEAR(arrow.coords[0].x - arrow.coords[1].x, 80, 1e-6) << "200 px drag: 80 px arrow";
  EXPECT_TRUE(e.text_input_active());
  EXPECT_EQ(e.text_buffer(), "");
  key(f, "Return");
  EXPECT_EQ(e.items().size(), 3u) << "the empty input creates nothing";

  // Undoing the label hands its number back as well: the sequence returns to 2 and the next click
  // places ② again instead of ③.
  e.undo();  // the arrow
  e.undo();  // ②
  EXPECT_EQ(e.auto_annot_seq(), 2);
  drag(f, 200, 300, 200, 300);
  EXPECT_EQ(e.items().back().text, "②");
}

TEST_F(AnnotationGui, SelectToolMovesAnItemOnlyPastThreePixels) {
  TestFloat& f = open_float(50, 50, 500, 400);
  Engine& e = *f.engine;
  e.set_view_params(2.0, 0, 250, 200);
  e.set_tool("rect");
  // Stored as drawn, from (100, 100) to (50, 50) at zoom 2: the first point stays the bottom right
  // corner, which is why coords[0] reads 100 below.
  drag(f, 200, 200, 100, 100);  // drawn from bottom right
  e.set_tool("select");
  press(f, 150, 150);
  ASSERT_EQ(e.selected_item(), 0u);
  const auto frame = find(f, "annot_sel");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(coords(f, frame[0]), (std::vector<double>{98, 98, 202, 202}));
  EXPECT_EQ(cget(f, frame[0], "-outline"), "#00BFFF");
  motion(f, 153, 150);
  EXPECT_EQ(e.items()[0].coords[0], (PointF{100, 100})) << "3 px leave it in place";
  // Once past the threshold the whole distance counts, not just the excess: 4 canvas px / 2 = 2
  // image px, so 100 becomes 102. On the canvas the shape and its frame both shift by the full 4.
  motion(f, 154, 150);
  EXPECT_EQ(e.items()[0].coords[0], (PointF{102, 100})) << "the 4th pixel moves it by 4 / zoom";
  release(f, 154, 150);
  EXPECT_EQ(coords(f, find(f, "annot_sel")[0]), (std::vector<double>{102, 98, 206, 202}));
  EXPECT_EQ(coords(f, find(f, "annot")[0]), (std::vector<double>{104, 100, 204, 200}));
  press(f, 400, 380);
  EXPECT_EQ(e.selected_item(), std::nullopt);
  EXPECT_TRUE(find(f, "annot_sel").empty());
}

TEST_F(AnnotationGui, TextsAreHitAndFramedByTheirLaidOutBox) {
  TestFloat& f = open_float(50, 50, 500, 400);
  Engine& e = *f.engine;
  e.set_tool("text");
  press(f, 100, 100);
  for (const char* k : {"a", "b", "c", "d", "Return"}) key(f, k);
  // The second text starts inside the first, so (115, 112) hits both: find_item_at answers with
  // the later, topmost one, find_text_at with the first in the list.
  press(f, 110, 105);
  for (const char* k : {"w", "x", "y", "z", "Return"}) key(f, k);
  const auto box = split(tk({f.canvas, "bbox", find(f, "annot")[0]}));
  const double right = std::atof(box[2].c_str());
  EXPECT_EQ(e.find_item_at(115, 112), 1u) << "the topmost";
  EXPECT_EQ(e.find_text_at(115, 112), 0u) << "the first text";
  EXPECT_EQ(e.find_text_at(right + 3, 100), 0u) << "within the 4 px margin";
  EXPECT_EQ(e.find_item_at(400, 300), std::nullopt);
  e._highlight_selected(0);
  const auto frame = coords(f, find(f, "annot_sel")[0]);
  EXPECT_EQ(frame[2], right + 2);
  // Index 7 is past the two items, so it selects nothing and the old frame has to go.
  e._highlight_selected(7);
  EXPECT_TRUE(find(f, "annot_sel").empty());
}

// The place in the colour cycle is kept with the toolbar and not with one engine, next to a flag
// for a newly chosen colour. While the flag is set, a recolour uses the chosen colour as it is;
// later ones step on: #0066FF, then #9900FF on the same float, then #FF00FF on the other.
TEST_F(AnnotationGui, RecolourCyclesAcrossFloatsAndKeepsTheTool) {
  TestFloat& a = open_float(50, 50, 300, 200);
  TestFloat& b = open_float(400, 50, 300, 200);
  a.engine->set_tool("rect");
  a.engine->_recolor_all();
  EXPECT_TRUE(toolbar_->recolor().color_changed) << "nothing to recolour keeps the flag";
  drag(a, 10, 10, 60, 60);
  a.engine->set_tool("line");
  drag(a, 10, 100, 60, 100);
  a.engine->set_color("#0066FF");
  // This tool acts at once and does not become the active one, so line stays selected.
  a.engine->set_tool("recolor");
  EXPECT_EQ(a.engine->active_tool(), "line");
  for (const auto& item : a.engine->items()) EXPECT_EQ(item.color, "#0066FF");
  EXPECT_EQ(cget(a, find(a, "annot")[0], "-outline"), "#0066FF");
  a.engine->_recolor_all();
  EXPECT_EQ(a.engine->items()[1].color, "#9900FF");
  EXPECT_EQ(cget(a, find(a, "annot")[1], "-fill"), "#9900FF");

  b.engine->set_tool("rect");
  drag(b, 10, 10, 60, 60);
  b.engine->_recolor_all();
  EXPECT_EQ(b.engine->items()[0].color, "#FF00FF") << "the cycle goes on in another float";
  EXPECT_EQ(b.engine->color(), "#FF00FF");
}

TEST_F(AnnotationGui, ActionButtonsAreRelayedToTheFloat) {
  TestFloat& f = open_float(50, 50, 300, 200);
  for (const char* action : {"translate", "toggle", "recognize", "unknown"}) f.engine->_exec_action(action);
  f.engine->_toggle_penetrate();
  EXPECT_EQ(f.actions, (std::vector<std::string>{"translate", "toggle", "recognize", "penetrate"}));
}

// What a float does on every redraw: its new image goes on top of everything, then the annotations are drawn.
class Redraw : public AnnotationGui {
 protected:
  // Deletes base and annot but leaves annot_temp and annot_sel where they are, so the new base,
  // created last, covers them. render_all then has to bring them back on top at the new zoom.
  void redraw(TestFloat& f, double zoom) {
    tk({f.canvas, "delete", "base", "annot"});
    tk({f.canvas, "create", "rectangle", 0, 0, 2000, 2000, "-fill", "grey", "-tags", "base"});
    f.engine->set_view_params(zoom, 0);
    f.engine->render_all();
  }
  // Items of a tag lie above the float's image.
  bool above_base(const TestFloat& f, const char* tag) {
    // Tk lists the items from the lowest to the topmost, so a later position in the list means
    // drawn above.
    const auto all = split(tk({f.canvas, "find", "all"}));
    const auto mine = find(f, tag);
    const auto base = std::find(all.begin(), all.end(), find(f, "base").at(0));
    // Without this an absent tag would pass the loop unchecked; a vanished input or frame has to
    // fail.
    if (mine.empty()) return false;
    for (const auto& id : mine)
      if (std::find(all.begin(), all.end(), id) < base) return false;
    return true;
  }
};

TEST_F(Redraw, OpenTextInputAndSelectionFrameStayOnTopAndOnTheirContent) {
  TestFloat& f = open_float(100, 100, 600, 400);
  Engine& e = *f.engine;
  e.set_view_params(1.0, 0, 300, 200);
  e.set_tool("rect");
  drag(f, 20, 20, 60, 40);
  e.set_tool("select");
  press(f, 40, 20);
  release(f, 40, 20);
  ASSERT_EQ(e.selected_item(), 0u);
  // The selection outlives the change to the text tool, so frame and input are both present when
  // the redraw comes.
  e.set_tool("text");
  press(f, 100, 50);
  key(f, "a");

  redraw(f, 2.0);
  ASSERT_TRUE(above_base(f, "annot_temp")) << "the input shows over the new image";
  EXPECT_TRUE(above_base(f, "annot_sel")) << "so does the frame";
  EXPECT_EQ(coords(f, find(f, "annot_temp")[0]), (std::vector<double>{200, 100})) << "on the same image point";
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-text"), "a|");
  // Zoom 2 puts the rectangle at (40, 40) to (120, 80); the frame's margin remains 2 canvas px and
  // does not scale.
  EXPECT_EQ(coords(f, find(f, "annot_sel")[0]), (std::vector<double>{38, 38, 122, 82})) << "the frame follows the zoom";
  key(f, "b");
  EXPECT_EQ(cget(f, find(f, "annot_temp")[0], "-text"), "ab|") << "typing goes on into the shown input";
  key(f, "Return");
  ASSERT_EQ(e.items().size(), 2u);
  EXPECT_EQ(e.items()[1].coords[0], (PointF{100, 50})) << "committed where it was opened on the image";
}

TEST_F(AnnotationGui, SelectionFrameGoesWithEveryChangeOfTheItems) {
  const struct {
    const char* change;
    std::function<void(Engine&)> apply;
  } cases[] = {{"undo", [](Engine& e) { e.undo(); }},
               {"redo", [](Engine& e) { e.redo(); }},
               {"clear", [](Engine& e) { e.clear_all(); }},
               {"re-edit", [](Engine& e) { e.start_edit_text(0); }},
               {"leaving annotation mode", [](Engine& e) { e.deactivate(false); }}};
  for (const auto& c : cases) {
    TestFloat& f = open_float(100, 100, 400, 300);
    Engine& e = *f.engine;
    e.set_tool("text");
    press(f, 20, 20);
    for (const char* k : {"t", "Return"}) key(f, k);
    e.set_tool("rect");
    drag(f, 100, 100, 200, 200);
    drag(f, 250, 100, 300, 150);
    e.undo();  // something to redo
    e.set_tool("select");
    press(f, 150, 100);
    release(f, 150, 100);
    // Index 1 is the first rectangle, after the text; the second one was undone. Redo leaves the
    // selected rectangle in the list, yet the frame and the selection must still go.
    ASSERT_EQ(e.selected_item(), 1u) << c.change;
    c.apply(e);
    EXPECT_TRUE(find(f, "annot_sel").empty()) << c.change;
    EXPECT_EQ(e.selected_item(), std::nullopt) << c.change;
    // Drops this round's float so that the next case starts from a fresh one; f and e must not be
    // used after this.
    floats_.clear();
  }
}

TEST_F(AnnotationGui, ToolChangeDuringASelectDragDrawsNothingFromAnEarlierStroke) {
  TestFloat& f = open_float(100, 100, 400, 300);
  Engine& e = *f.engine;
  e.set_tool("rect");
  drag(f, 200, 200, 250, 250);
  e.set_tool("pencil");
  drag(f, 10, 10, 60, 60);
  ASSERT_EQ(e.items().size(), 2u);
  e.set_tool("select");
  press(f, 225, 200);
  ASSERT_EQ(e.selected_item(), 0u);
  // The pencil drew a stroke from (10, 10) to (60, 60) earlier. If its points were kept, this
  // release could commit them a second time and the list would hold 3 items.
  e.set_tool("pencil");  // a tool key while the button is held
  release(f, 225, 200);
  EXPECT_EQ(e.items().size(), 2u);
}

// Labels and call-outs on a float shown at another zoom: the arrow touches the label as drawn, and everything
// lands on the image content under the gesture.
TEST_F(AnnotationGui, NumberedLabelAndCalloutAtZoomFitTheDrawnSizes) {
  for (double zoom : {0.5, 2.0, 3.0}) {
    TestFloat& f = open_float(50, 50, 900, 700);
    Engine& e = *f.engine;
    auto img = [zoom](double x, double y) { return PointF{x / zoom, y / zoom}; };
    e.set_view_params(zoom, 0, 900, 700);
    e.set_tool("auto_num");
    drag(f, 100, 100, 400, 100);
    ASSERT_EQ(e.items().size(), 2u) << zoom;
    EXPECT_EQ(e.items()[0].coords[0], img(100, 100)) << zoom;
    const auto box = split(tk({f.canvas, "bbox", find(f, "annot")[0]}));
    const double left = std::atof(box[0].c_str()), right = std::atof(box[2].c_str());
    const double top = std::atof(box[1].c_str()), bottom = std::atof(box[3].c_str());
    const PointF head{e.items()[1].coords[1].x * zoom, e.items()[1].coords[1].y * zoom};
    EXPECT_NEAR(head.y, (top + bottom) / 2, 1.5) << zoom;
    // The head sits on the circle around the drawn label: just past half its larger side from its centre.
    const double radius = std::max(right - left, bottom - top) / 2;
    EXPECT_NEAR(head.x - (left + right) / 2, radius, 2.0) << zoom;
    // Closes the empty input that follows the arrow, which adds nothing, so the rectangle and
    // arrow of the call-out become items 2 and 3.
    key(f, "Return");

    e.set_tool("auto_rect");
    drag(f, 100, 300, 200, 300);
    ASSERT_EQ(e.items().size(), 4u) << zoom;
    // The arrow is 40 px long on the canvas at each zoom, so its stored length differs: 80 image
    // px at 0.5, 20 at 2 and about 13.3 at 3.
    EXPECT_EQ(e.items()[3].coords, (std::vector<PointF>{img(240, 300), img(200, 300)})) << zoom;
    key(f, "x");
    key(f, "Return");
    ASSERT_EQ(e.items().size(), 5u) << zoom;
    EXPECT_EQ(e.items()[4].text, "②x") << zoom;
    EXPECT_EQ(e.items()[4].coords[0], img(240, 300)) << "the text sits at the arrow's far end";
    floats_.clear();
  }
}

}  // namespace
}  // namespace qv::test
