/*
 * Turns mouse and key events on a Tk canvas into annotation items and draws them. A press records
 * the start point, drags replace a preview, and the release converts canvas pixels to image pixels
 * and hands the item to the history, from which the canvas can be redrawn at another zoom. For
 * text, an input opens, the float window's keys are routed to it, and the text becomes an item
 * when it is finalized. Tool changes, undo and the like finalize an open input first, keeping what
 * was typed. Toolbar and recolour state are shared between engines.
 */
#include "annotation/annotation_engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "annotation/annotation_tools.h"
#include "annotation/auto_sequence.h"
#include "annotation/callout_geometry.h"
#include "annotation/hit_test.h"
#include "annotation/shared_toolbar_state.h"
#include "annotation/text_input_keys.h"
#include "common/utf8.h"

namespace qv {
namespace {

constexpr const char* kItemsTag = "annot";
constexpr const char* kTempTag = "annot_temp";
constexpr const char* kSelectionTag = "annot_sel";
constexpr const char* kFrameColor = "#00BFFF";
constexpr int kBlinkMs = 500;

// Numbers are not reused after an engine is gone, so the bind tags of two engines in one process
// cannot collide. The first engine gets qv_annot_keys1.
int next_engine_number() {
  static int n = 0;
  return ++n;
}

// An empty vector gives an empty list, which Tk's -dash option takes as a solid line.
tk::Arg ints_arg(const std::vector<int>& values) {
  return tk::Arg::list(std::vector<tk::Arg>(values.begin(), values.end()));
}

// Flattens the points into the coordinate list Tk expects: (1,2) and (3,4) become 1 2 3 4.
tk::Arg points_arg(const std::vector<PointF>& points) {
  std::vector<double> flat;
  flat.reserve(points.size() * 2);
  for (const PointF& p : points) flat.insert(flat.end(), {p.x, p.y});
  return tk::Arg::list(flat);
}

tk::Arg font_arg(int points) { return tk::Arg{ANNOT_FONT, points}; }

// "center" is left out here but accepted by drawing_anchor, so an item may be drawn centred while
// a committed input falls back to "nw".
bool is_text_anchor(const std::string& a) {
  for (const char* valid : {"nw", "sw", "ne", "se", "n", "s", "w", "e"})
    if (a == valid) return true;
  return false;
}

std::string drawing_anchor(const std::string& a) { return is_text_anchor(a) || a == "center" ? a : "nw"; }

bool is_stroke(const std::string& tool) { return tool == "pencil" || tool == "marker"; }

// Tk answers bbox with an empty string when there is nothing to measure. That fails the
// four-number scan and gives no box, so callers need a fallback size.
std::optional<Box> parse_bbox(const tk::Result& r) {
  double x1, y1, x2, y2;
  if (!r.ok || std::sscanf(r.value.c_str(), "%lf %lf %lf %lf", &x1, &y1, &x2, &y2) != 4) return std::nullopt;
  return Box{x1, y1, x2, y2};
}

}  // namespace

// commands_ and timers_ are built from *tk_, because the parameter has already been moved from.
// tk_ must therefore stay declared before them in the class.
AnnotationEngine::AnnotationEngine(std::shared_ptr<tk::Interp> tk, std::string canvas, SharedToolbarState& toolbar,
                                   AnnotationHost& host)
    : tk_(std::move(tk)), canvas_(std::move(canvas)), toolbar_(toolbar), host_(host), commands_(*tk_),
      timers_(*tk_) {
  const std::string n = std::to_string(next_engine_number());
  key_tag_ = "qv_annot_keys" + n;
  canvas_tag_ = "qv_annot_canvas" + n;
  const std::string on_key = commands_.add([this](const std::vector<std::string>& a) {
    // The binding passes keysym, character and modifier state. Any other argument count is
    // reported as not taken, so the key goes on to the window's other bindings.
    const bool taken =
        a.size() == 3 && _on_text_key(a[0], a[1], static_cast<unsigned>(std::strtoul(a[2].c_str(), nullptr, 10)));
    return std::string(taken ? "1" : "0");
  });
  // A fixed script around our own command: the input's keys stop there, the others go on to the float.
  tk_->eval({"bind", key_tag_, "<KeyPress>", tk::Arg{"if", "[" + on_key + " %K %A %s]", "break"}});
  const std::string on_resize = commands_.add([this] {
    if (toolbar_.shared_toolbar_engine() == this) _position_toolbar();
  });
  tk_->eval({"bind", canvas_tag_, "<Configure>", on_resize});
  const auto tags = tk_->eval({"bindtags", canvas_});
  // Index 1 puts the tag right behind the first one, so the existing bindings keep their places
  // and the resize handler is added without replacing them.
  if (tags.ok) tk_->eval({"bindtags", canvas_, tk_->eval({"linsert", tags.value, 1, canvas_tag_}).value});
}

// The bound scripts call commands held in commands_, a member that outlives this body, so the
// bindings are emptied here while those commands still exist.
AnnotationEngine::~AnnotationEngine() {
  toolbar_.forget(*this);
  _unroute_keys();
  tk_->eval({"bind", key_tag_, "<KeyPress>", ""});
  tk_->eval({"bind", canvas_tag_, "<Configure>", ""});
}

// Puts the canvas path in front, so callers write just the subcommand and its options.
tk::Result AnnotationEngine::_canvas(std::vector<tk::Arg> args) const {
  args.insert(args.begin(), canvas_);
  return tk_->eval(args);
}

void AnnotationEngine::_set_cursor(const char* cursor) { _canvas({"configure", "-cursor", cursor}); }

// ---- mode, tools and style ----

void AnnotationEngine::activate() {
  _active = true;
  _show_toolbar();
  _set_cursor("crosshair");
}

// The open input is finalized before anything is cleared, so typed text becomes an item. An
// unfinished drag is dropped: its preview is deleted and _drawing is reset, so a late release adds
// nothing.
void AnnotationEngine::deactivate(bool hide_toolbar) {
  _finalize_text_input();
  _active = false;
  _drawing = false;
  _stop_cursor_blink();
  _cleanup_temp();
  _clear_selection();
  if (hide_toolbar) _hide_toolbar();
  _set_cursor("");
}

void AnnotationEngine::set_tool(const std::string& tool_name) {
  if (!is_tool(tool_name)) return;
  _finalize_text_input();
  // Recolouring acts at once and is not a mode, so the tool chosen before it stays active.
  if (tool_name == "recolor") {
    _recolor_all();
    return;
  }
  _active_tool = tool_name;
  // Choosing a tool also enters annotation mode, but without the _show_toolbar call that activate
  // makes.
  if (!_active) {
    _active = true;
    _set_cursor("crosshair");
  }
  _update_toolbar_highlight();
}

void AnnotationEngine::set_color(const std::string& color) {
  // Must come before the assignment: the open text is committed with _color, and would otherwise
  // take the new colour.
  _finalize_text_input();
  _color = color;
  // Tells the next _recolor_all that the user picked a colour since the last one. The flag lives
  // in the shared toolbar record, so it counts for whichever engine recolours next.
  toolbar_.recolor().color_changed = true;
  _update_toolbar_highlight();
}

void AnnotationEngine::set_thickness(int val) { _thickness = val; }

void AnnotationEngine::set_dash_style(const std::string& style_name) {
  // A name without a dash pattern is ignored and the previous style stays.
  if (dash_pattern(style_name)) _dash_style = style_name;
}

void AnnotationEngine::_recolor_all() {
  // Commits the open text first so that it is among the items recoloured. With no items at all the
  // shared flag and last colour are left untouched.
  _finalize_text_input();
  if (items().empty()) return;
  auto& shared = toolbar_.recolor();
  const std::string colour = next_recolor_color(shared.color_changed, shared.last_color, _color);
  // Cleared after next_recolor_color has read it, so one colour choice influences one recolour.
  shared.color_changed = false;
  for (auto& item : history_.items_for_update()) item.color = colour;
  _redraw_items();
  // The chosen colour also becomes the drawing colour, so new items match the recoloured ones.
  _color = colour;
  shared.last_color = colour;
  _update_toolbar_highlight();
}

void AnnotationEngine::_exec_action(const std::string& action) {
  if (action == "translate") host_.translate();
  else if (action == "toggle") host_.toggle_view();
  else if (action == "recognize") host_.recognize();
}

void AnnotationEngine::_toggle_penetrate() { host_.toggle_penetrate(); }

void AnnotationEngine::set_view_params(double zoom, double banner_h, int img_w, int img_h) {
  view_.set(zoom, banner_h, img_w, img_h);
}

// ---- mouse ----

AnnotationEngine::Style AnnotationEngine::_style() const {
  // A copy of the current settings, taken for each preview and again at release, so a change made
  // in mid-drag shows up in the finished item.
  return {_color, _thickness, dash_pattern(_dash_style).value_or(std::vector<int>{})};
}

bool AnnotationEngine::on_press(int x, int y) {
  if (!_active) return false;
  // A press outside the image leaves annotation mode but keeps the toolbar up, and returns false
  // so that the float can handle the event itself.
  if (!view_.in_image(x, y)) {
    deactivate(false);
    return false;
  }
  _finalize_text_input();
  // A stroke begun under another tool must not leave its points to this one.
  _pencil_points.clear();
  // Text opens on the press itself and does not set _drawing, so the drag and release of the same
  // click have nothing to do.
  if (_active_tool == "text") {
    _start_text_input(x, y);
    return true;
  }
  if (_active_tool == "select") {
    // The index stays valid until the item list shrinks. Code that removes items therefore clears
    // the selection as well.
    _selected_item_idx = find_item_at(x, y);
    if (_selected_item_idx) {
      _select_drag_start = Point{x, y};
      _start_x = x;
      _start_y = y;
      _drawing = true;
      _highlight_selected(_selected_item_idx);
    } else {
      _clear_selection();
    }
    return true;
  }
  _drawing = true;
  _start_x = x;
  _start_y = y;
  // Seeds the stroke with the press point. A click without a drag leaves this single point, which
  // on_release discards for pencil and marker.
  _pencil_points = {PointF{double(x), double(y)}};
  return true;
}

bool AnnotationEngine::on_drag(int x, int y) {
  if (!_active || !_drawing) return false;
  // Each drag event deletes the whole preview and builds it again, so one preview at most is on
  // the canvas.
  _cleanup_temp();
  if (_active_tool == "select") {
    _move_selected(x, y);
    return true;
  }
  _draw_preview(x, y, _style());
  return true;
}

void AnnotationEngine::_move_selected(int x, int y) {
  if (!_selected_item_idx || !_select_drag_start || *_selected_item_idx >= items().size()) return;
  const int dx = x - _select_drag_start->x, dy = y - _select_drag_start->y;
  // Movement of up to 3 pixels on both axes is held back but not lost, as the drag start stays
  // put. Two steps of 2 pixels add up to 4, and the second one moves the item.
  if (std::abs(dx) <= 3 && std::abs(dy) <= 3) return;
  const double z = view_.effective_zoom();
  for (PointF& p : history_.items_for_update()[*_selected_item_idx].coords) {
    // The mouse moves in canvas pixels and items are stored in image pixels: at zoom 2, a drag of
    // 10 pixels shifts the item by 5.
    p.x += dx / z;
    p.y += dy / z;
  }
  _redraw_items();  // draws the frame again too
  // Restarts the measurement from here, otherwise the distance already applied would be added
  // again at the next drag.
  _select_drag_start = Point{x, y};
}

void AnnotationEngine::_draw_preview(int x, int y, const Style& s) {
  const std::string& tool = _active_tool;
  const tk::Arg box{_start_x, _start_y, x, y};
  if (tool == "rect" || tool == "auto_rect" || tool == "ellipse" || tool == "auto_ellipse") {
    _canvas({"create", tool == "rect" || tool == "auto_rect" ? "rectangle" : "oval", box, "-outline", s.color,
             "-width", s.width, "-dash", ints_arg(s.dash), "-tags", kTempTag});
  } else if (tool == "line") {
    _canvas({"create", "line", box, "-fill", s.color, "-width", s.width, "-dash", ints_arg(s.dash), "-tags", kTempTag});
  } else if (tool == "arrow") {
    _draw_preview_arrow(box, s);
  } else if (tool == "auto_num") {
    _draw_label_preview(x, y, s);
  } else if (is_stroke(tool)) {
    // Strokes collect their points here, during the preview, and on_release builds the item from
    // them.
    _pencil_points.push_back({double(x), double(y)});
    if (_pencil_points.size() < 2) return;
    // A marker is at least 12 wide: thickness 2 gives 12, thickness 20 stays 20. on_release
    // applies the same minimum to the stored item, so the two must change together.
    const int w = tool == "marker" ? std::max(s.width, 12) : s.width;
    _canvas({"create", "line", points_arg(_pencil_points), "-fill", s.color, "-width", w, "-dash", ints_arg(s.dash),
             "-smooth", 1, "-capstyle", "round", "-joinstyle", "round", "-tags", kTempTag});
  }
}

void AnnotationEngine::_draw_preview_arrow(const tk::Arg& line, const Style& s) {
  _canvas({"create", "line", line, "-fill", s.color, "-width", s.width, "-dash", ints_arg(s.dash), "-arrow", "last",
           "-arrowshape", tk::Arg{12, 15, 5}, "-tags", kTempTag});
}

// Shows the next number at the press point and, once the mouse has moved more than 2 pixels on
// either axis, an arrow. _place_numbered_label uses the same limit, so an arrow in the preview
// means an arrow in the result.
void AnnotationEngine::_draw_label_preview(int x, int y, const Style& s) {
  const int fs = text_size(_thickness);
  const auto label = _canvas({"create", "text", _start_x, _start_y, "-text", _seq_to_circled(_auto_annot_seq),
                              "-anchor", "nw", "-fill", s.color, "-font", font_arg(fs), "-tags", kTempTag});
  if (std::abs(x - _start_x) <= 2 && std::abs(y - _start_y) <= 2) return;
  // The arrow is fitted to the label's real size, read from the item just created. Without a box,
  // a square of the font size stands in.
  const auto b = label.ok ? parse_bbox(_canvas({"bbox", label.value})) : std::nullopt;
  const double tw = b ? b->x2 - b->x1 : fs, th = b ? b->y2 - b->y1 : fs;
  const CalloutArrow a = label_arrow({double(_start_x), double(_start_y)}, {double(x), double(y)}, tw, th, fs);
  _draw_preview_arrow(tk::Arg{a.tail.x, a.tail.y, a.head.x, a.head.y}, s);
}

bool AnnotationEngine::on_release(int x, int y) {
  if (!_active || !_drawing) return false;
  // Cleared before any early return, so every release ends the drag, even one that adds no item.
  _drawing = false;
  _cleanup_temp();
  const Style s = _style();
  const std::string& tool = _active_tool;
  const PointF p0{double(_start_x), double(_start_y)}, p1{double(x), double(y)};
  const bool free_form = is_stroke(tool) || tool == "auto_num" || tool == "select";
  // Two-point tools need a drag of at least 2 pixels on one axis. From (10,10), a release at
  // (11,11) adds nothing, while (12,10) adds a shape. The event counts as taken either way.
  if (!free_form && std::abs(x - _start_x) < 2 && std::abs(y - _start_y) < 2) return true;
  if (tool == "rect" || tool == "ellipse" || tool == "line" || tool == "arrow") {
    // The points are stored in drag order, not sorted, because an arrow's head belongs at the
    // release point.
    _add_item({tool, {view_.to_img(p0), view_.to_img(p1)}, s.color, s.width, s.dash});
  } else if (is_stroke(tool)) {
    if (_pencil_points.size() < 2) return true;
    std::vector<PointF> coords;
    for (const PointF& p : _pencil_points) coords.push_back(view_.to_img(p));
    _add_item({tool, coords, s.color, tool == "marker" ? std::max(s.width, 12) : s.width, s.dash});
  } else if (tool == "select") {
    // The item was already moved during the drags, so the release just draws its frame again.
    _highlight_selected(_selected_item_idx);
  } else if (tool == "auto_rect" || tool == "auto_ellipse") {
    _do_auto_annotate(tool == "auto_rect" ? "rect" : "ellipse", p0.x, p0.y, p1.x, p1.y, s.color, s.width, s.dash);
  } else if (tool == "auto_num") {
    _place_numbered_label(p0, p1, s);
  }
  return true;
}

void AnnotationEngine::_add_item(AnnotationItem item) {
  history_.add(std::move(item));
  // New canvas items go on top in Tk, so drawing this one alone gives the same stacking as a full
  // redraw.
  _render_item(items().back());
}

void AnnotationEngine::_do_auto_annotate(const std::string& shape_tool, double sx, double sy, double ex, double ey,
                                         const std::string& color, int w, const std::vector<int>& dash) {
  const PointF p0{sx, sy}, p1{ex, ey};
  _add_item({shape_tool, {view_.to_img(p0), view_.to_img(p1)}, color, w, dash});
  // The arrow is fitted in canvas pixels, where the mouse and the input work, and converted to
  // image pixels when stored.
  const CalloutArrow a = callout_arrow(shape_tool, p0, p1);
  _add_item({"arrow", {view_.to_img(a.tail), view_.to_img(a.head)}, color, std::max(1, w), dash});
  // The number is derived from the items present, not taken from _auto_annot_seq, which is then
  // set one higher for the next preview.
  const int n = _get_next_auto_seq(items());
  const std::string label = _seq_to_circled(n);
  _auto_annot_seq = n + 1;
  history_.clear_redo();
  _start_text_input(static_cast<int>(a.tail.x), static_cast<int>(a.tail.y), a.anchor);
  // Has to follow _start_text_input, which empties the buffer. Restarting the blink then puts the
  // label on screen. It becomes an item when the input is finalized, so the user can type after
  // the number.
  _text_buffer = label;
  _start_cursor_blink();
}

void AnnotationEngine::_place_numbered_label(PointF p0, PointF p1, const Style& s) {
  const int n = _get_next_auto_seq(items());
  const std::string label = _seq_to_circled(n);
  _auto_annot_seq = n + 1;
  history_.clear_redo();
  const int fs = text_size(_thickness);
  // Label first, arrow second: AnnotationHistory::undo looks for this order when a rectangle or
  // ellipse follows. fs fills both the thickness and the font size of the item.
  _add_item({"text", {view_.to_img(p0)}, s.color, fs, {}, label, fs, "nw"});
  if (std::abs(p1.x - p0.x) <= 2 && std::abs(p1.y - p0.y) <= 2) return;
  // The label is drawn zoomed: its arrow must be fitted to that size, not to the stored one.
  const auto b = _measure_text(label, p0, "nw", text_points(fs, view_.effective_zoom()));
  const double tw = b ? b->x2 - b->x1 : fs, th = b ? b->y2 - b->y1 : fs;
  const CalloutArrow a = label_arrow(p0, p1, tw, th, fs);
  _add_item({"arrow", {view_.to_img(a.tail), view_.to_img(a.head)}, s.color, std::max(1, s.width), s.dash});
  _start_text_input(static_cast<int>(a.tail.x), static_cast<int>(a.tail.y), a.anchor);
}

// ---- text input ----

void AnnotationEngine::_start_text_input(double x, double y, const std::optional<std::string>& anchor) {
  // Stops the blink and removes the drawing of an earlier input, so that two bars cannot blink at
  // once.
  _stop_cursor_blink();
  _cleanup_temp();
  _text_pos = view_.to_img(x, y);
  _text_buffer.clear();
  _text_input_active = true;
  _text_cursor_visible = true;
  if (anchor) _text_anchor = *anchor;
  // Drawn before the blink starts, because this sets _text_item_id, which the blink updates in
  // place.
  _draw_text_preview();
  _route_keys(host_.float_window());
  _start_cursor_blink();
}

void AnnotationEngine::_draw_text_preview() {
  if (!_text_pos) return;
  const PointF at = view_.to_canvas(*_text_pos);
  // The bar alternates with a space rather than with nothing, so the drawn text has a trailing
  // character in both phases.
  _text_item_id = _canvas({"create", "text", at.x, at.y, "-text", _text_buffer + (_text_cursor_visible ? "|" : " "),
                           "-fill", _color, "-font", font_arg(text_size(_thickness)), "-anchor",
                           drawing_anchor(_text_anchor), "-tags", kTempTag})
                      .value;
}

void AnnotationEngine::_finalize_text_input() {
  if (!_text_input_active) return;
  const std::string text = trim_spaces(_text_buffer);
  // Text and position are copied out first, since _close_text_input resets both.
  const PointF at = _text_pos.value_or(PointF{});  // image pixels
  // Emptying a text that is being re-edited brings the original back instead of deleting it.
  if (text.empty() && _editing_item_backup) {
    _cancel_text_input();
    return;
  }
  // From here the new text replaces the old item, so the backup must not be restored by a later
  // cancel.
  _editing_item_backup.reset();
  _close_text_input();
  if (text.empty()) return;
  const int fs = text_size(_thickness);
  _add_item({"text", {at}, _color, fs, {}, text, fs, is_text_anchor(_text_anchor) ? _text_anchor : "nw"});
}

void AnnotationEngine::_cancel_text_input() {
  _close_text_input();
  if (!_editing_item_backup) return;
  // The old item returns at the end of the list, so it is drawn on top and not at its former
  // place.
  history_.restore(std::move(*_editing_item_backup));
  // Moving out of an optional leaves it engaged, so without the reset the next cancel would add a
  // hollow item.
  _editing_item_backup.reset();
  _render_item(items().back());
}

// Shared ending of commit and cancel. It leaves _editing_item_backup alone, because
// _cancel_text_input still needs it afterwards.
void AnnotationEngine::_close_text_input() {
  _stop_cursor_blink();
  _cleanup_temp();
  _text_input_active = false;
  _text_pos.reset();
  _text_buffer.clear();
  _text_item_id.clear();
  _unroute_keys();
}

// The result decides whether the binding runs "break": true keeps the key from the float, false
// passes it on.
bool AnnotationEngine::_on_text_key(const std::string& keysym, const std::string& chars, unsigned state) {
  if (!_text_input_active) return false;
  const TextKeyAction action = classify_text_key(keysym, chars, state);
  switch (action.kind) {
    case TextKeyKind::commit:
      _finalize_text_input();
      return true;
    case TextKeyKind::cancel:
      _cancel_text_input();
      return true;
    case TextKeyKind::backspace:
      _text_buffer = drop_last_char(_text_buffer);
      // Redraws the changed buffer and restarts the blink with the bar showing, so the bar stays
      // visible while typing.
      _start_cursor_blink();
      return true;
    case TextKeyKind::append:
      _text_buffer += action.text;
      _start_cursor_blink();
      return true;
    case TextKeyKind::pass:
      break;
  }
  return false;
}

void AnnotationEngine::start_edit_text(std::size_t item_index) {
  if (item_index >= items().size() || items()[item_index].tool != "text" || items()[item_index].coords.empty())
    return;
  _drawing = false;
  _cleanup_temp();
  // Drops the other input's typed text. A cancel can append an item at the end of the list, which
  // leaves item_index pointing at the same item.
  if (_text_input_active) _cancel_text_input();
  const PointF at = view_.to_canvas(items()[item_index].coords[0]);
  // Taking an item out shifts the indexes behind it, so a kept selection could frame the wrong
  // item.
  _clear_selection();
  _editing_item_backup = history_.take(item_index);
  _redraw_items();
  _start_text_input(at.x, at.y);
  // Filled from the backup after the input has opened, because opening it clears the buffer.
  _text_buffer = _editing_item_backup->text;
  _start_cursor_blink();
}

void AnnotationEngine::_update_text_preview() {
  if (_text_item_id.empty()) return;
  _canvas({"itemconfigure", _text_item_id, "-text", _text_buffer + (_text_cursor_visible ? "|" : " ")});
}

void AnnotationEngine::_start_cursor_blink() {
  // Cancels a pending blink first, so repeated calls while typing leave one timer running.
  _stop_cursor_blink();
  _text_cursor_visible = true;
  _update_text_preview();
  _cursor_blink_id = timers_.after(kBlinkMs, [this] { _blink_cursor(); });
}

void AnnotationEngine::_stop_cursor_blink() {
  timers_.cancel(_cursor_blink_id);
  _cursor_blink_id = 0;
}

// Each timer fires once, so the stored id is spent on entry and a new timer is set while the input
// is open. The bar is thus on for 500 ms and off for 500 ms.
void AnnotationEngine::_blink_cursor() {
  _cursor_blink_id = 0;
  if (!_text_input_active) return;
  _text_cursor_visible = !_text_cursor_visible;
  _update_text_preview();
  _cursor_blink_id = timers_.after(kBlinkMs, [this] { _blink_cursor(); });
}

void AnnotationEngine::_route_keys(const std::string& window) {
  if (window.empty()) return;
  // Removes an earlier routing first, otherwise the tag could end up in a window's list twice.
  _unroute_keys();
  tk_->eval({"focus", "-force", window});
  const auto tags = tk_->eval({"bindtags", window});
  if (!tags.ok) return;
  // At index 0 the tag runs before the window's own bindings, which is what lets "break" hold the
  // keys back from them.
  tk_->eval({"bindtags", window, tk_->eval({"linsert", tags.value, 0, key_tag_}).value});
  _routed_window = window;
}

void AnnotationEngine::_unroute_keys() {
  if (_routed_window.empty()) return;
  const auto tags = tk_->eval({"bindtags", _routed_window});
  // Filters our tag out of the current list instead of restoring a saved one, so tags added in the
  // meantime survive. If the window no longer answers, there is nothing to restore.
  if (tags.ok)
    tk_->eval({"bindtags", _routed_window,
               tk_->eval({"lsearch", "-all", "-inline", "-not", "-exact", tags.value, key_tag_}).value});
  _routed_window.clear();
}

// ---- drawing ----

void AnnotationEngine::render_all() {
  // List order is stacking order: later items cover earlier ones.
  for (const auto& item : items()) _render_item(item);
  // The float redraws its image above everything it had: the open input and the frame follow the new zoom and go
  // back on top.
  if (_text_input_active) {
    _cleanup_temp();
    _draw_text_preview();
  }
  if (_selected_item_idx) _highlight_selected(_selected_item_idx);
  _canvas({"raise", kTempTag});
  // Raised last, so the selection frame ends up above the text input too.
  _canvas({"raise", kSelectionTag});
}

void AnnotationEngine::_redraw_items() {
  _canvas({"delete", kItemsTag});
  render_all();
}

void AnnotationEngine::_render_item(const AnnotationItem& item) {
  if (item.coords.empty()) return;
  const double z = view_.effective_zoom();
  std::vector<PointF> pts;
  for (const PointF& p : item.coords) pts.push_back(view_.to_canvas(p));
  // Widths, fonts and arrowheads are scaled on every drawing and the item keeps its unzoomed
  // values, so repeated zooming adds no rounding error.
  const int w = line_width(item.thickness, z);
  const tk::Arg dash = ints_arg(item.dash);
  if (item.tool == "text") {
    _canvas({"create", "text", pts[0].x, pts[0].y, "-text", item.text, "-fill", item.color, "-font",
             font_arg(text_points(item.font_size, z)), "-anchor", drawing_anchor(item.anchor), "-tags", kItemsTag});
    return;
  }
  // Everything but text needs two points, and the next line reads pts[1].
  if (pts.size() < 2) return;
  const tk::Arg two{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  if (item.tool == "rect" || item.tool == "ellipse") {
    _canvas({"create", item.tool == "rect" ? "rectangle" : "oval", two, "-outline", item.color, "-fill", "", "-width",
             w, "-dash", dash, "-tags", kItemsTag});
  } else if (item.tool == "line") {
    _canvas({"create", "line", two, "-fill", item.color, "-width", w, "-dash", dash, "-tags", kItemsTag});
  } else if (item.tool == "arrow") {
    const ArrowShape a = arrow_shape(z);
    _canvas({"create", "line", two, "-fill", item.color, "-width", w, "-dash", dash, "-arrow", "last",
             "-arrowshape", tk::Arg{a.length, a.wing, a.half_width}, "-tags", kItemsTag});
  } else if (is_stroke(item.tool)) {
    _canvas({"create", "line", points_arg(pts), "-fill", item.color, "-width", w, "-dash", dash, "-smooth", 1,
             "-capstyle", "round", "-joinstyle", "round", "-tags", kItemsTag});
  }
}

void AnnotationEngine::_highlight_selected(std::optional<std::size_t> idx) {
  // The old frame goes before the index is checked, so an empty or outdated index simply removes
  // it.
  _canvas({"delete", kSelectionTag});
  if (!idx || *idx >= items().size()) return;
  const AnnotationItem& item = items()[*idx];
  if (item.coords.empty()) return;
  const double z = view_.effective_zoom();
  std::vector<PointF> pts;
  for (const PointF& p : item.coords) pts.push_back(view_.to_canvas(p));
  const tk::Arg dash{4, 2};
  auto frame_box = [&](const char* type, const Box& b) {
    _canvas({"create", type, tk::Arg{b.x1, b.y1, b.x2, b.y2}, "-outline", kFrameColor, "-fill", "", "-width", 2,
             "-dash", dash, "-tags", kSelectionTag});
  };
  auto frame_line = [&](const std::vector<PointF>& line, bool smooth) {
    _canvas({"create", "line", points_arg(line), "-fill", kFrameColor, "-width",
             stroke_frame_width(item.thickness, z), "-dash", dash, "-smooth", smooth ? 1 : 0, "-tags",
             kSelectionTag});
  };
  if (item.tool == "text") {
    const int points = text_points(item.font_size, z);
    const auto box = _item_text_box(item, pts[0], points);
    // Uses the measured box with a 2-pixel margin, or an estimate from the character count when Tk
    // gives no box.
    frame_box("rectangle", box ? box->grown(2) : text_frame_estimate(pts[0], utf8::length(item.text), points));
  } else if (pts.size() < 2) {
    return;
  } else if (item.tool == "rect" || item.tool == "ellipse") {
    frame_box(item.tool == "rect" ? "rectangle" : "oval", box_of(pts[0], pts[1]).grown(2));
  } else if (item.tool == "line" || item.tool == "arrow") {
    frame_line({pts[0], pts[1]}, false);
  } else if (is_stroke(item.tool)) {
    // Smoothed like the stroke itself, so that the frame follows the same curve.
    frame_line(pts, true);
  }
}

void AnnotationEngine::_cleanup_temp() { _canvas({"delete", kTempTag}); }

void AnnotationEngine::_clear_selection() {
  _selected_item_idx.reset();
  _select_drag_start.reset();
  _canvas({"delete", kSelectionTag});
}

// Measures by creating a real text item, reading its bbox and deleting it. The probe carries no
// tag, so it has to be deleted by its id.
std::optional<Box> AnnotationEngine::_measure_text(const std::string& text, PointF at, const std::string& anchor,
                                                   int points) const {
  const auto id = _canvas({"create", "text", at.x, at.y, "-text", text, "-anchor", anchor, "-font", font_arg(points)});
  if (!id.ok) return std::nullopt;
  const auto box = parse_bbox(_canvas({"bbox", id.value}));
  _canvas({"delete", id.value});
  return box;
}

std::optional<Box> AnnotationEngine::_item_text_box(const AnnotationItem& item, PointF at, int points) const {
  return _measure_text(item.text, at, drawing_anchor(item.anchor), points);
}

std::optional<std::size_t> AnnotationEngine::find_item_at(double cx, double cy) const {
  // The member hides the free function of the same name, hence the qv:: prefix. The callback lets
  // the hit test measure text on this canvas with the anchor used for drawing.
  return qv::find_item_at(items(), view_, {cx, cy}, [this](const AnnotationItem& item, PointF at, int points) {
    return _item_text_box(item, at, points);
  });
}

std::optional<std::size_t> AnnotationEngine::find_text_at(double cx, double cy) const {
  return qv::find_text_at(items(), view_, {cx, cy}, [this](const AnnotationItem& item, PointF at, int points) {
    return _item_text_box(item, at, points);
  });
}

// ---- history ----

void AnnotationEngine::undo() {
  // An open text becomes the last item here, so that text is what undo then removes.
  _finalize_text_input();
  if (!history_.undo()) return;
  _clear_selection();
  // Undo may have taken away a numbered label, so the next number is worked out again from what is
  // left.
  _auto_annot_seq = _get_next_auto_seq(items());
  _redraw_items();
}

void AnnotationEngine::redo() {
  // Committing typed text empties the redo stack, so a redo with unsaved text open keeps the text
  // and brings nothing back.
  _finalize_text_input();
  if (!history_.redo()) return;
  _clear_selection();
  // Redo returns a single item to the top, so no full redraw is needed.
  _render_item(items().back());
}

void AnnotationEngine::clear_all() {
  _finalize_text_input();
  // Empties the redo stack as well, so a clear cannot be undone.
  history_.clear();
  _clear_selection();
  _canvas({"delete", kItemsTag});
}

// ---- toolbar ----

void AnnotationEngine::_show_toolbar() { toolbar_.show_for(*this); }
void AnnotationEngine::_hide_toolbar() { toolbar_.hide(); }
// One toolbar serves all engines, so it is told which engine to follow.
void AnnotationEngine::_position_toolbar() { toolbar_.position_for(*this); }
void AnnotationEngine::_sync_toolbar_state() { toolbar_.sync_for(*this); }
void AnnotationEngine::_update_toolbar_highlight() { toolbar_.highlight_for(*this); }

}  // namespace qv
