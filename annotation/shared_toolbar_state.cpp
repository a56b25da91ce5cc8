#include "annotation/shared_toolbar_state.h"

#include <cstdlib>
#include <iostream>

#include "annotation/annotation_engine.h"
#include "annotation/toolbar_look.h"
#include "annotation/toolbar_placement.h"
#include "common/window_stacking.h"
#include "platform/monitors.h"

namespace qv {
namespace {

using namespace toolbar_look;

constexpr int kLoopMs = 10;
constexpr int kCollapseMs = 150;

// The added dot keeps ".a.w1" from claiming ".a.w10". An empty parent would match every path that
// starts with a dot, so the callers first check that the drop-down exists.
bool inside(const std::string& path, const std::string& parent) {
  return path == parent || path.rfind(parent + ".", 0) == 0;
}

}  // namespace

SharedToolbarState::SharedToolbarState(std::shared_ptr<tk::Interp> tk, platform::WindowSystem& ws)
    : tk_(std::move(tk)), ws_(ws), timers_(*tk_) {}

// The timer callbacks hold this object, so they are cancelled, and the window is destroyed while
// tk_ still keeps the interpreter alive.
SharedToolbarState::~SharedToolbarState() { hide(); }

// A stored path can outlive its widget, so Tk is asked each time; an empty path is answered
// without asking.
bool SharedToolbarState::_exists(const std::string& path) {
  return !path.empty() && tk_->eval({"winfo", "exists", path}).value == "1";
}

bool SharedToolbarState::toolbar_exists() { return _exists(_shared_toolbar_win); }

// ---- owner ----

void SharedToolbarState::_dispatch(const std::string& name, const std::function<void(AnnotationEngine&)>& command) {
  // The owner is looked up when the click arrives, not when the button is built, so the same
  // buttons keep working after the toolbar changes hands.
  if (!_shared_toolbar_engine) return;
  // An engine's std::exception ends here with a log line instead of travelling up through Tk's
  // command call.
  try {
    command(*_shared_toolbar_engine);
  } catch (const std::exception& e) {
    std::cout << "[标注工具栏] 命令 " << name << " 失败: " << e.what() << std::endl;
  }
}

void SharedToolbarState::_switch_shared_engine(AnnotationEngine* new_engine) {
  if (new_engine == _shared_toolbar_engine) return;
  AnnotationEngine* old = _shared_toolbar_engine;
  // The owner changes before the old engine is deactivated: if deactivation calls sync_for or
  // highlight_for, their owner check already rejects the old engine and it cannot repaint the
  // toolbar.
  _shared_toolbar_engine = new_engine;
  if (!new_engine) return;
  const bool was_active = old && old->active();
  // Read before deactivate, so the tool carried over does not depend on what deactivation does to
  // it.
  const std::string tool = old ? old->active_tool() : std::string();
  if (was_active) old->deactivate(false);
  new_engine->_sync_toolbar_state();
  // An idle old engine hands over nothing: the new one then gets the toolbar but is not given a
  // tool.
  if (was_active) new_engine->set_tool(tool);
}

// Three cases: a living toolbar owned by another engine changes hands and moves, one without
// another owner is just restacked, and a missing one is built. Calling it again for the same
// engine is therefore cheap and starts no second timer.
void SharedToolbarState::show_for(AnnotationEngine& engine) {
  const bool exists = toolbar_exists();
  if (exists && _shared_toolbar_engine && _shared_toolbar_engine != &engine) {
    _switch_shared_engine(&engine);
    position_for(engine);
    return;
  }
  _shared_toolbar_engine = &engine;
  if (exists) {
    _keep_on_top();
    return;
  }
  _build(engine);
  // Placed while still withdrawn, so the window does not first appear somewhere else. The size
  // this needs was settled at the end of _build.
  position_for(engine);
  tk_->eval({"wm", "deiconify", _shared_toolbar_win});
  _loop_id = timers_.after(kLoopMs, [this] { _toolbar_topmost_loop(); });
}

void SharedToolbarState::hide() {
  // Timers go first, since their callbacks work on the window destroyed below.
  timers_.cancel(_loop_id);
  timers_.cancel(_collapse_id);
  _loop_id = _collapse_id = 0;
  if (!_shared_toolbar_win.empty()) tk_->eval({"destroy", _shared_toolbar_win});
  // The set is parked rather than freed, because a click may lead here while one of its commands
  // is still running. It stays until a later hide replaces it.
  if (commands_) retired_commands_ = std::move(commands_);
  _shared_toolbar_engine = nullptr;
  _shared_toolbar_win.clear();
  _shared_penetrate_btn.clear();
  _shared_tool_buttons.clear();
  _shared_color_indicators.clear();
  _shared_thickness_var.reset();
  _shared_dash_var.reset();
  _shared_toolbar_dragging = false;
  _shared_section_toggle_btns.clear();
  _shared_dropdown_win.clear();
  // A position chosen by dragging lasts until this point; the next toolbar follows its float
  // again.
  _shared_toolbar_fixed = false;
  _shared_toolbar_fixed_x = _shared_toolbar_fixed_y = 0;
  _recolor = RecolorState{};
  _expanded_section.reset();
  _tooltip_win.clear();
  _toolbar_drag_start.reset();
  _toolbar_drag_moved = false;
  placed_.reset();
}

// The owner is held as a plain pointer, so an engine must pass through here before it is
// destroyed, or later clicks and timer passes would use a dangling pointer. For an engine that is
// not the owner nothing happens.
void SharedToolbarState::forget(AnnotationEngine& engine) {
  if (_shared_toolbar_engine == &engine) hide();
}

// ---- placement ----

std::optional<Point> SharedToolbarState::_toolbar_position() {
  const auto x = tk_->eval({"winfo", "rootx", _shared_toolbar_win});
  const auto y = tk_->eval({"winfo", "rooty", _shared_toolbar_win});
  if (!x.ok || !y.ok) return std::nullopt;
  return Point{std::atoi(x.value.c_str()), std::atoi(y.value.c_str())};
}

// A move is judged against where the window really is: one issued while a restack's ConfigureNotify is pending is
// lost, and the next pass must try again.
void SharedToolbarState::_move_toolbar(int x, int y) {
  // An unknown position compares unequal to every point, so a failed query still leads to a move.
  if (_toolbar_position() == Point{x, y}) return;
  tk_->eval({"wm", "geometry", _shared_toolbar_win, position_text(x, y)});
  // Tk puts geometry changes off until it is idle; this carries them out now, so the next position
  // query can see the result.
  tk_->eval({"update", "idletasks"});
}

void SharedToolbarState::position_for(AnnotationEngine& engine) {
  // During a drag the pointer decides. Without this test the timer would pull the toolbar back to
  // the float every few milliseconds.
  if (!toolbar_exists() || _shared_toolbar_dragging) return;
  if (_shared_toolbar_fixed) {
    _move_toolbar(_shared_toolbar_fixed_x, _shared_toolbar_fixed_y);
    return;
  }
  int values[6];
  // The order must match the structured binding below. The toolbar is asked for its requested
  // size, because a window that has not been mapped yet does not have its real size.
  const std::pair<const char*, std::string> queries[6] = {
      {"rootx", engine.canvas()},        {"rooty", engine.canvas()},        {"width", engine.canvas()},
      {"height", engine.canvas()},       {"reqwidth", _shared_toolbar_win}, {"reqheight", _shared_toolbar_win}};
  for (int i = 0; i < 6; ++i) {
    const auto r = tk_->eval({"winfo", queries[i].first, queries[i].second});
    // One failed query, for example on a canvas that is gone, leaves nothing to compute from, so
    // the toolbar goes to a fixed spot.
    if (!r.ok) {
      _move_toolbar(100, 100);
      return;
    }
    values[i] = std::atoi(r.value.c_str());
  }
  const auto [fx, fy, fw, fh, tw, th] = values;
  const Rect canvas{fx, fy, fw, fh};
  // The monitors are asked only when the float or the toolbar changed, not on every pass of the loop.
  if (!placed_ || placed_->canvas != canvas || placed_->size != Point{tw, th}) {
    const Rect work = platform::monitor_for(platform::monitors(tk_->x_display()), canvas).usable();
    // The canvas rectangle and the toolbar size are stored with the result, since they are the key
    // that decides whether it can be reused.
    placed_ = Placement{canvas, {tw, th}, toolbar_place(canvas, tw, th, work)};
  }
  // Done on reuse as well: the target may be unchanged while the window is not there yet.
  _move_toolbar(placed_->at.x, placed_->at.y);
}

void SharedToolbarState::_toolbar_topmost_loop() {
  // This timer has fired, so its id is dropped at once and a hide during this pass does not cancel
  // a stale one.
  _loop_id = 0;
  if (!toolbar_exists()) return;
  _keep_on_top();
  if (_shared_toolbar_engine) _shared_toolbar_engine->_position_toolbar();
  // The timer is one-shot and set again at the end, so passes do not pile up when one is slow. A
  // missing toolbar ends the chain above.
  _loop_id = timers_.after(kLoopMs, [this] { _toolbar_topmost_loop(); });
}

// Override-redirect windows have no working topmost attribute: restacking is how they stay on top. Only a toolbar
// that is not where it belongs moves, since every restack is a ConfigureNotify that can swallow a pending move.
void SharedToolbarState::_keep_on_top() {
  void* display = tk_->x_display();
  const platform::NativeWindow me{display, tk_->x_window(_shared_toolbar_win)};
  // An override-redirect window is never reparented: its screen top-level stays the same.
  if (!toolbar_id_) toolbar_id_ = ws_.screen_toplevel(me);
  const unsigned long id = toolbar_id_;
  // Without a top-level id there is nothing to compare; the id stays 0 and the next pass looks it
  // up again.
  if (!id) return;
  std::vector<std::string> paths = covers_ ? covers_() : std::vector<std::string>{};
  // The toolbar's own pop-ups join the covers handed to the stacking decision, but only while
  // mapped: a withdrawn tooltip still exists yet covers nothing.
  for (const std::string& own : {_shared_dropdown_win, _tooltip_win})
    if (_exists(own) && tk_->eval({"winfo", "ismapped", own}).value == "1") paths.push_back(own);
  std::vector<unsigned long> covers;
  for (const std::string& path : paths)
    if (const unsigned long c = ws_.screen_toplevel({display, tk_->x_window(path)})) covers.push_back(c);
  const auto move = keep_on_top(ws_.stack_order(display), id, covers);
  // No move means the order is already right, and then no request may be sent, or the loop would
  // restack on every pass.
  if (!move) return;
  if (move->sibling) ws_.restack(me, move->sibling, move->above);
  else ws_.raise_window(me);
}

void SharedToolbarState::_on_grip_press(int x_root, int y_root) {
  _toolbar_drag_start = Point{x_root, y_root};
  _toolbar_drag_moved = false;
  // Suspends position_for until the button is released.
  _shared_toolbar_dragging = true;
}

void SharedToolbarState::_on_grip_motion(int x_root, int y_root) {
  if (!_toolbar_drag_start || !toolbar_exists()) return;
  const int dx = x_root - _toolbar_drag_start->x, dy = y_root - _toolbar_drag_start->y;
  // Up to 2 pixels on both axes still counts as a click: (2, 2) is ignored, (3, 0) starts the
  // drag. Once started, smaller steps count as well, so slow movement is followed.
  if (!_toolbar_drag_moved && std::abs(dx) <= 2 && std::abs(dy) <= 2) return;
  const auto at = _toolbar_position();
  if (!at) return;
  _toolbar_drag_moved = true;
  _move_toolbar(at->x + dx, at->y + dy);
  // The step is added to the window's real position, so the reference point must advance with it.
  // Pressed at 500 and moved to 510, a toolbar at 300 goes to 310; keeping 500 here would add the
  // same 10 again on the next event.
  _toolbar_drag_start = Point{x_root, y_root};
}

void SharedToolbarState::_on_grip_release() {
  const auto at = toolbar_exists() ? _toolbar_position() : std::nullopt;
  // A press without a real drag must not pin the toolbar. After a drag, position_for returns to
  // this spot instead of following the float.
  if (_toolbar_drag_moved && at) {
    _shared_toolbar_fixed = true;
    _shared_toolbar_fixed_x = at->x;
    _shared_toolbar_fixed_y = at->y;
  }
  _toolbar_drag_start.reset();
  _toolbar_drag_moved = false;
  _shared_toolbar_dragging = false;
}

// ---- what the toolbar shows ----

void SharedToolbarState::_recolor_tool_buttons(const AnnotationEngine& engine) {
  for (const auto& [tool, path] : _shared_tool_buttons) {
    const bool current = tool == engine.active_tool();
    const char* background = current ? kCurrentBg : kBarBg;
    // The text tool is a canvas, which has no -foreground option, so its letter and square are
    // coloured through their item tags.
    if (tool == "text") {
      tk_->eval({path, "configure", "-background", background});
      tk_->eval({path, "itemconfigure", "glyph", "-fill", current ? "white" : kText});
      tk_->eval({path, "itemconfigure", "frame", "-outline", current ? "#AAAAAA" : kFrame});
    } else {
      // The recolour button keeps its own text colour unless it is the current tool.
      const char* foreground = current ? "white" : tool == "recolor" ? kRecolorText : kText;
      tk_->eval({path, "configure", "-background", background, "-foreground", foreground});
    }
  }
}

void SharedToolbarState::sync_for(AnnotationEngine& engine) {
  // Calls from an engine that no longer owns the toolbar are dropped, so a background float cannot
  // overwrite what the owner shows.
  if (_shared_toolbar_engine != &engine || !toolbar_exists()) return;
  _recolor_tool_buttons(engine);
  // The map has entries only while the colour drop-down is open; otherwise this loop does nothing.
  for (const auto& [colour, swatch] : _shared_color_indicators)
    tk_->eval({swatch, "configure", "-highlightbackground", colour == engine.color() ? kFrame : kLine});
  _shared_thickness_var = engine.thickness();
  _shared_dash_var = engine.dash_style();
  _update_section_toggle_highlight();
}

void SharedToolbarState::highlight_for(AnnotationEngine& engine) {
  if (_shared_toolbar_engine != &engine || !toolbar_exists()) return;
  _recolor_tool_buttons(engine);
  for (const auto& [colour, swatch] : _shared_color_indicators) {
    const bool current = colour == engine.color();
    tk_->eval({swatch, "configure", "-relief", current ? "sunken" : "raised", "-borderwidth", current ? 2 : 1});
  }
}

void SharedToolbarState::set_penetrate_look(bool penetrating) {
  // The path is empty until a toolbar is built and again after hide, so the call is harmless then.
  // No owner is checked here: the caller decides whose state is shown.
  if (_shared_penetrate_btn.empty()) return;
  tk_->eval({_shared_penetrate_btn, "configure", "-background", penetrating ? "#FF8C00" : kBarBg, "-foreground",
             penetrating ? "white" : kActionText});
}

// Just unmaps the window. Owner, widgets and the timer stay, so reshow can bring the same toolbar
// back.
void SharedToolbarState::withdraw() {
  if (toolbar_exists()) tk_->eval({"wm", "withdraw", _shared_toolbar_win});
}

void SharedToolbarState::reshow() {
  if (!toolbar_exists()) return;
  tk_->eval({"wm", "deiconify", _shared_toolbar_win});
  tk_->eval({"update", "idletasks"});
  // Restacks at once instead of leaving the toolbar possibly covered until the next timer pass.
  _keep_on_top();
}

bool SharedToolbarState::contains_screen_point(int x, int y) {
  const auto at = toolbar_exists() ? _toolbar_position() : std::nullopt;
  if (!at) return false;
  const int w = std::atoi(tk_->eval({"winfo", "width", _shared_toolbar_win}).value.c_str());
  const int h = std::atoi(tk_->eval({"winfo", "height", _shared_toolbar_win}).value.c_str());
  // Both edges count: at x 10 with width 100, the points 10 to 110 are inside.
  return x >= at->x && x <= at->x + w && y >= at->y && y <= at->y + h;
}

void SharedToolbarState::_update_section_toggle_highlight() {
  // With no section open the optional is empty, equals no key, and all icons get the plain
  // background.
  for (const auto& [key, icon] : _shared_section_toggle_btns)
    tk_->eval({icon, "configure", "-background", _expanded_section == key ? kCurrentBg : kBarBg});
}

// ---- drop-downs: when they close ----

std::optional<bool> SharedToolbarState::_focus_in_dropdown() {
  const auto focus = tk_->eval({"focus"});
  // A failed query gives no answer, which the callers treat as focus outside the drop-down. When
  // another application has the focus, Tk returns an empty path, which also counts as outside.
  if (!focus.ok) return std::nullopt;
  return inside(focus.value, _shared_dropdown_win);
}

void SharedToolbarState::_schedule_collapse() {
  if (!_exists(_shared_dropdown_win)) return;
  // A binding on a toplevel also fires for the widgets inside it, so a FocusOut does not prove
  // that the focus has left the drop-down.
  if (_focus_in_dropdown().value_or(false)) return;
  // Several FocusOut events in a row end in one check, timed from the last of them. The delay lets
  // the focus settle on its new holder before the drop-down is judged.
  timers_.cancel(_collapse_id);
  _collapse_id = timers_.after(kCollapseMs, [this] {
    _collapse_id = 0;
    _check_collapse();
  });
}

void SharedToolbarState::_check_collapse() {
  // Things may have changed during the delay: the drop-down can be closed already, or the focus
  // can be back inside, and then it stays open.
  if (!_exists(_shared_dropdown_win)) return;
  if (!_focus_in_dropdown().value_or(false)) _collapse_expand();
}

void SharedToolbarState::_collapse_expand() {
  // Must be read before the window is destroyed; afterwards neither the path nor the focus tells
  // whether the drop-down had the keyboard.
  const bool had_focus = _exists(_shared_dropdown_win) && _focus_in_dropdown().value_or(false);
  if (_exists(_shared_dropdown_win)) tk_->eval({"destroy", _shared_dropdown_win});
  _shared_dropdown_win.clear();
  _expanded_section.reset();
  // The swatches died with the drop-down, so their paths must go too, or sync_for and
  // highlight_for would configure widgets that no longer exist.
  _shared_color_indicators.clear();
  _update_section_toggle_highlight();
  // The drop-down took the keyboard from the float: give it back, or typing and the tool keys go nowhere. A
  // drop-down that lost the focus to another window leaves it there.
  if (had_focus) _return_focus();
}

void SharedToolbarState::_return_focus() {
  if (!_shared_toolbar_engine) return;
  const std::string win = _shared_toolbar_engine->float_window();
  // The engine call that came before may have closed the float; then there is nothing to return
  // the focus to.
  if (!_exists(win)) return;
  tk_->eval({"focus", "-force", win});
  // Tk's own focus command is followed by a request through the window system, so the float gets
  // the keyboard on the X side as well.
  ws_.take_focus({tk_->x_display(), tk_->x_window(win)});
}

}  // namespace qv
