/*
 * Runs one Tk toolbar window that the annotation engines share, with its drop-downs and tooltip.
 * show_for builds the window or hands it to another engine, and clicks go through _dispatch to
 * whichever engine owns it at that moment. A repeating timer restores the stacking order and asks
 * the owner to position the toolbar until the window is gone. The owner repaints buttons and
 * swatches through sync_for and highlight_for, which turn other engines away. hide destroys the
 * window and clears the state, so the next show_for starts afresh.
 */
#include "annotation/shared_toolbar_state.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "annotation/annotation_engine.h"
#include "annotation/annotation_tools.h"
#include "annotation/toolbar_placement.h"
#include "common/window_stacking.h"
#include "platform/monitors.h"

namespace qv {
namespace {

constexpr const char* kBarBg = "#2D2D2D";
constexpr const char* kLine = "#555555";
constexpr const char* kFrame = "#888888";
constexpr const char* kCurrentBg = "#3C3C3C";
constexpr const char* kText = "#E0E0E0";
constexpr const char* kRecolorText = "#FFD700";
constexpr const char* kActionText = "#4FC3F7";
constexpr const char* kHistoryBg = "#444444";
constexpr const char* kDropdownBg = "#333333";
constexpr const char* kSymbolFont = "Segoe UI Symbol";
constexpr const char* kTextFont = "Microsoft YaHei";
constexpr int kLoopMs = 10;
constexpr int kCollapseMs = 150;

// The tool name is what _recolor_tool_buttons compares with the engine's active_tool(), so it must
// be spelt as in TOOLS; the other two fields are for display.
struct ToolButton {
  const char* tool;
  const char* text;
  const char* tooltip;
};

constexpr ToolButton kCalloutTools[] = {{"auto_rect", "▭↙", "一键矩形(Q)"},
                                        {"auto_ellipse", "○↙", "一键椭圆(W)"},
                                        {"auto_num", "①↙", "序号标记(N)"},
                                        {"recolor", "调", "一键调色(C)"}};
constexpr ToolButton kShapeTools[] = {
    {"rect", "▭", "矩形(R)"}, {"ellipse", "○", "椭圆(E)"}, {"line", "╱", "线条(L)"}, {"arrow", "→", "箭头(A)"}};
constexpr ToolButton kStrokeTools[] = {{"pencil", "✎", "铅笔(P)"}, {"marker", "▮", "马克笔(M)"}};

// Rounds down for negative values too, where integer division rounds towards zero: -5 gives -3,
// not -2. Centring a drop-down wider than its icon passes negative numbers here.
int floor_half(int v) { return static_cast<int>(std::floor(v / 2.0)); }

std::string position_text(int x, int y) { return "+" + std::to_string(x) + "+" + std::to_string(y); }

tk::Arg font(const char* family, int size) { return tk::Arg{family, size}; }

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

// ---- building ----

std::string SharedToolbarState::_new_path(const std::string& parent) {
  // The counter is not reset by hide, so a path left over from a destroyed widget cannot come to
  // name a new one.
  return parent + ".w" + std::to_string(++next_path_);
}

void SharedToolbarState::_build(AnnotationEngine& builder) {
  // Must come before any widget: the helpers below register their handlers in this set.
  commands_ = std::make_unique<tk::CommandSet>(*tk_);
  const std::string tb = ".qv_annot_toolbar" + std::to_string(++next_path_);
  tk_->call({"toplevel", tb, "-background", kBarBg, "-borderwidth", 0, "-highlightthickness", 0});
  // Kept off the screen while it is filled; show_for maps it after placing it.
  tk_->eval({"wm", "withdraw", tb});
  // Has to be set before the window is first mapped, or the window manager has already taken
  // charge of it.
  tk_->eval({"wm", "overrideredirect", tb, 1});
  tk_->eval({"wm", "attributes", tb, "-topmost", 1});
  _shared_toolbar_win = tb;
  // The new toplevel is a new X window, so the cached id of the previous one must go.
  toolbar_id_ = 0;
  const std::string bar = tb + ".bar";
  tk_->call({"frame", bar, "-background", kBarBg, "-borderwidth", 0, "-highlightthickness", 1,
             "-highlightbackground", kLine, "-highlightcolor", kLine});
  tk_->call({"pack", bar, "-fill", "x"});
  _add_grip(bar);
  _add_action_buttons(bar);
  _add_sep(bar);
  _add_tool_buttons(bar);
  _add_sep(bar);
  for (const auto& [key, tooltip] : {std::pair{"color", "色块"}, {"thickness", "粗细"}, {"dash", "线性"}}) {
    const std::string k = key;
    const std::string icon = _add_icon(bar, [this, k] { _toggle_expand_section(k); });
    _draw_section_icon(icon, k);
    _bind_tooltip(icon, tooltip, true);
    _shared_section_toggle_btns[k] = icon;
  }
  _add_sep(bar);
  _add_history_buttons(bar);
  _add_swatch_commands();
  _shared_thickness_var = builder.thickness();
  _shared_dash_var = builder.dash_style();
  // Lets Tk lay out the widgets now, since position_for reads the requested size right after this.
  tk_->eval({"update", "idletasks"});
}

void SharedToolbarState::_add_grip(const std::string& bar) {
  const std::string grip = _new_path(bar);
  tk_->call({"label", grip, "-text", "≡", "-background", "#3A3A3A", "-foreground", kFrame, "-font",
             font(kSymbolFont, 10), "-width", 2, "-pady", 4, "-cursor", "fleur"});
  tk_->call({"pack", grip, "-side", "left", "-padx", tk::Arg{2, 0}, "-pady", 0});
  // Tk replaces %X and %Y with the pointer's screen coordinates and passes them as strings. Screen
  // coordinates are needed because the grip moves along with the window, so widget coordinates
  // would shift under the pointer.
  auto at_pointer = [this](void (SharedToolbarState::*handler)(int, int)) {
    return commands_->add([this, handler](const std::vector<std::string>& a) {
      if (a.size() == 2) (this->*handler)(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()));
      return std::string();
    });
  };
  tk_->eval({"bind", grip, "<ButtonPress-1>", tk::Arg{at_pointer(&SharedToolbarState::_on_grip_press), "%X", "%Y"}});
  tk_->eval({"bind", grip, "<B1-Motion>", tk::Arg{at_pointer(&SharedToolbarState::_on_grip_motion), "%X", "%Y"}});
  tk_->eval({"bind", grip, "<ButtonRelease-1>", commands_->add([this] { _on_grip_release(); })});
  _bind_tooltip(grip, "拖动移动工具栏", false);
}

void SharedToolbarState::_add_action_buttons(const std::string& bar) {
  const struct {
    const char* text;
    const char* tooltip;
    const char* action;
  } actions[] = {{"译", "翻译(F)", "translate"}, {"换", "切换(G)", "toggle"}, {"识", "识别(D)", "recognize"}};
  for (const auto& a : actions) {
    const std::string action = a.action;
    const std::string b = _add_button(bar, a.text, kTextFont, 3, kBarBg, kActionText, [this, action] {
      _dispatch("_exec_action", [action](AnnotationEngine& e) { e._exec_action(action); });
    });
    _bind_tooltip(b, a.tooltip, false);
  }
  // The path is kept because set_penetrate_look recolours this button later.
  _shared_penetrate_btn = _add_button(bar, "透", kTextFont, 3, kBarBg, kActionText, [this] {
    _dispatch("_toggle_penetrate", [](AnnotationEngine& e) { e._toggle_penetrate(); });
  });
  _bind_tooltip(_shared_penetrate_btn, "穿透(X)", false);
}

void SharedToolbarState::_add_tool_buttons(const std::string& bar) {
  auto tool_button = [&](const ToolButton& t) {
    const std::string tool = t.tool;
    const bool recolor = tool == "recolor";
    const std::string b =
        _add_button(bar, t.text, kSymbolFont, 3, kBarBg, recolor ? kRecolorText : kText, [this, tool, recolor] {
          // Recolouring is an action that runs on the click; the other buttons select a tool that
          // stays active.
          if (recolor) _dispatch("_recolor_all", [](AnnotationEngine& e) { e._recolor_all(); });
          else _dispatch("set_tool", [tool](AnnotationEngine& e) { e.set_tool(tool); });
        });
    _bind_tooltip(b, t.tooltip, false);
    _shared_tool_buttons[tool] = b;
  };
  for (const auto& t : kCalloutTools) tool_button(t);
  _add_sep(bar);
  for (const auto& t : kShapeTools) tool_button(t);
  _add_sep(bar);
  for (const auto& t : kStrokeTools) tool_button(t);

  const std::string text_tool =
      _add_icon(bar, [this] { _dispatch("set_tool", [](AnnotationEngine& e) { e.set_tool("text"); }); });
  // The tags given here and to the letter below are the ones _recolor_tool_buttons addresses;
  // renaming one means changing both places.
  tk_->eval({text_tool, "create", "rectangle", 2, 2, 24, 24, "-outline", kFrame, "-width", 1, "-fill", "", "-tags",
             "frame"});
  tk_->eval({text_tool, "create", "text", 13, 13, "-text", "T", "-fill", kText, "-font", font(kSymbolFont, 10),
             "-tags", "glyph"});
  _bind_tooltip(text_tool, "文字(T)", true);
  _shared_tool_buttons["text"] = text_tool;
  tool_button({"select", "⤒", "选择(S)"});
}

void SharedToolbarState::_add_history_buttons(const std::string& bar) {
  const struct {
    const char* text;
    const char* tooltip;
    const char* name;
    void (*command)(AnnotationEngine&);
  } buttons[] = {{"↩", "撤销(Ctrl+Z)", "undo", [](AnnotationEngine& e) { e.undo(); }},
                 {"↪", "重做(Ctrl+Y)", "redo", [](AnnotationEngine& e) { e.redo(); }},
                 {"⌫", "清除", "clear_all", [](AnnotationEngine& e) { e.clear_all(); }},
                 {"⏹", "停止标注(Enter)", "deactivate", [](AnnotationEngine& e) { e.deactivate(false); }}};
  for (const auto& b : buttons) {
    // Name and function pointer are copied into the handler, because the table is local and gone
    // when the click comes.
    const std::string name = b.name;
    const auto command = b.command;
    const std::string path =
        _add_button(bar, b.text, kSymbolFont, 2, kHistoryBg, kText, [this, name, command] { _dispatch(name, command); });
    _bind_tooltip(path, b.tooltip, false);
  }
}

// The drop-downs' swatches pass their value to one command per section, made once per toolbar.
void SharedToolbarState::_add_swatch_commands() {
  color_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    const std::string colour = a[0];
    _dispatch("_on_color_click", [colour](AnnotationEngine& e) { e._on_color_click(colour); });
    // Closing comes after the engine call: it destroys the clicked swatch along with its drop-down
    // and gives the keyboard back to the float.
    _collapse_expand();
    return std::string();
  });
  thickness_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    // The text comes from PRESET_THICKNESSES by way of the swatch's command, so it parses as a
    // positive number.
    const int value = std::atoi(a[0].c_str());
    _shared_thickness_var = value;
    _dispatch("set_thickness", [value](AnnotationEngine& e) { e.set_thickness(value); });
    _collapse_expand();
    return std::string();
  });
  dash_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    const std::string style = a[0];
    _shared_dash_var = style;
    _dispatch("set_dash_style", [style](AnnotationEngine& e) { e.set_dash_style(style); });
    _collapse_expand();
    return std::string();
  });
}

std::string SharedToolbarState::_add_button(const std::string& bar, const std::string& text, const char* font_family,
                                            int width, const char* background, const char* foreground,
                                            const std::function<void()>& on_click) {
  const std::string b = _new_path(bar);
  // The inner padding is given because Tk's X11 default (3 mm) would make every button twice as wide.
  tk_->call({"button", b, "-text", text, "-width", width, "-height", 1, "-font", font(font_family, 10), "-relief",
             "flat", "-borderwidth", 0, "-highlightthickness", 0, "-padx", 1, "-pady", 1, "-background", background,
             "-foreground", foreground, "-activebackground", kLine, "-activeforeground", "white", "-command",
             commands_->add(on_click)});
  tk_->call({"pack", b, "-side", "left", "-padx", 1, "-pady", 4});
  return b;
}

void SharedToolbarState::_add_sep(const std::string& parent) {
  const std::string sep = _new_path(parent);
  tk_->call({"frame", sep, "-width", 1, "-background", kLine});
  tk_->call({"pack", sep, "-side", "left", "-fill", "y", "-padx", 4, "-pady", 6});
}

std::string SharedToolbarState::_add_icon(const std::string& bar, const std::function<void()>& on_press) {
  const std::string icon = _new_path(bar);
  tk_->call({"canvas", icon, "-width", 26, "-height", 26, "-background", kBarBg, "-highlightthickness", 0,
             "-borderwidth", 0, "-cursor", "hand2"});
  tk_->call({"pack", icon, "-side", "left", "-padx", 1, "-pady", 3});
  // A canvas has no -command option, so the press itself is bound; unlike a button, the icon
  // reacts before the release.
  tk_->eval({"bind", icon, "<ButtonPress-1>", commands_->add(on_press)});
  return icon;
}

void SharedToolbarState::_draw_section_icon(const std::string& icon, const std::string& key) {
  if (key == "color") {
    tk_->eval({icon, "create", "oval", 4, 4, 22, 22, "-fill", kLine, "-outline", kFrame, "-width", 1});
    // Three slices of 120 degrees close the circle: the last runs from 330 to 450, which is 90
    // again, where the first began.
    for (const auto& [start, colour] : {std::pair{90, "#FF4444"}, {210, "#44FF44"}, {330, "#4488FF"}})
      tk_->eval({icon, "create", "arc", 5, 5, 21, 21, "-start", start, "-extent", 120, "-style", "pieslice", "-fill",
                 colour, "-outline", ""});
    // Drawn last so that it lies over the slices and leaves a coloured ring.
    tk_->eval({icon, "create", "oval", 10, 10, 16, 16, "-fill", kBarBg, "-outline", kFrame, "-width", 1});
  } else if (key == "thickness") {
    for (const auto& [y, w] : {std::pair{8, 1}, {13, 2}, {19, 3}})
      tk_->eval({icon, "create", "line", 5, y, 21, y, "-fill", kText, "-width", w});
  } else {
    tk_->eval({icon, "create", "line", 5, 8, 21, 8, "-fill", kText, "-width", 1});
    tk_->eval({icon, "create", "line", 5, 13, 21, 13, "-fill", kText, "-width", 1, "-dash", tk::Arg{4, 3}});
    tk_->eval({icon, "create", "line", 5, 19, 21, 19, "-fill", kText, "-width", 1, "-dash", tk::Arg{1, 3}});
  }
}

// ---- tooltips ----

void SharedToolbarState::_bind_tooltip(const std::string& widget, const std::string& text, bool is_canvas) {
  // The widget path and the text are captured by value, since the command runs long after this
  // call has returned.
  const std::string enter = commands_->add([this, widget, text] { _show_tooltip(widget, text); });
  const std::string leave = commands_->add([this] { _hide_tooltip(); });
  tk_->eval({"bind", widget, "<Enter>", enter});
  tk_->eval({"bind", widget, "<Leave>", leave});
  if (!is_canvas) return;
  tk_->eval({widget, "bind", "all", "<Enter>", enter});
  tk_->eval({widget, "bind", "all", "<Leave>", leave});
}

void SharedToolbarState::_show_tooltip(const std::string& widget, const std::string& text) {
  if (!toolbar_exists()) return;
  const std::string label = _shared_toolbar_win + ".tip.l";
  // One tooltip window serves the whole toolbar and is made on first use. As a child of the
  // toolbar it is destroyed with it, and if creation fails the next hover tries again.
  if (!_exists(_tooltip_win)) {
    _tooltip_win = _shared_toolbar_win + ".tip";
    if (!tk_->eval({"toplevel", _tooltip_win}).ok) return;
    tk_->eval({"wm", "withdraw", _tooltip_win});
    tk_->eval({"wm", "overrideredirect", _tooltip_win, 1});
    tk_->eval({"wm", "attributes", _tooltip_win, "-topmost", 1});
    tk_->eval({"label", label, "-background", "#FFFFDD", "-foreground", "#333333", "-font", font(kTextFont, 9),
               "-padx", 4, "-pady", 2, "-justify", "left"});
    tk_->eval({"pack", label});
  }
  tk_->eval({label, "configure", "-text", text});
  // The new text changes the requested size, which must be settled before it is read below.
  tk_->eval({"update", "idletasks"});
  auto num = [&](const char* what, const std::string& path) {
    return std::atoi(tk_->eval({"winfo", what, path}).value.c_str());
  };
  const int tw = num("reqwidth", _tooltip_win), th = num("reqheight", _tooltip_win);
  // Centred on the widget: at x 300 and 26 wide, a 61 pixel tooltip starts at 300 + 13 - 30 = 283.
  const int x = num("rootx", widget) + floor_half(num("width", widget)) - floor_half(tw);
  // Measured from the toolbar's top edge, not the widget's, so the tooltip sits just above the bar
  // and hides no button.
  const int y = num("rooty", _shared_toolbar_win) - th;
  tk_->eval({"wm", "geometry", _tooltip_win, position_text(x, y)});
  tk_->eval({"wm", "deiconify", _tooltip_win});
  tk_->eval({"raise", _tooltip_win});
}

void SharedToolbarState::_hide_tooltip() {
  // Withdrawn, not destroyed, so the next hover can reuse it.
  if (_exists(_tooltip_win)) tk_->eval({"wm", "withdraw", _tooltip_win});
}

// ---- sections and drop-downs ----

void SharedToolbarState::_toggle_expand_section(const std::string& section_key) {
  if (!toolbar_exists()) return;
  // A second press on the icon of the open section closes it.
  if (_expanded_section == section_key) {
    _collapse_expand();
    return;
  }
  // Closes another open section first, so at most one drop-down exists. It also clears
  // _expanded_section, which is why the new key is stored after it.
  _collapse_expand();
  const auto icon = _shared_section_toggle_btns.find(section_key);
  if (icon == _shared_section_toggle_btns.end()) return;
  _expanded_section = section_key;
  auto num = [&](const char* what, const std::string& path) {
    return std::atoi(tk_->eval({"winfo", what, path}).value.c_str());
  };
  const int bx = num("rootx", icon->second), by = num("rooty", icon->second);
  const int bh = num("height", icon->second), bw = num("width", icon->second);

  const std::string popup = _new_path(_shared_toolbar_win);
  tk_->call({"toplevel", popup, "-background", kLine, "-borderwidth", 0, "-highlightthickness", 0});
  tk_->eval({"wm", "withdraw", popup});
  tk_->eval({"wm", "overrideredirect", popup, 1});
  tk_->eval({"wm", "attributes", popup, "-topmost", 1});
  // From here on _keep_on_top can count the drop-down as a cover, and _collapse_expand knows what
  // to destroy.
  _shared_dropdown_win = popup;
  const std::string inner = popup + ".in";
  tk_->call({"frame", inner, "-background", kDropdownBg, "-borderwidth", 0});
  tk_->call({"pack", inner, "-padx", 1, "-pady", 1});
  if (section_key == "color") _populate_color_dropdown(inner);
  else if (section_key == "thickness") _populate_thickness_dropdown(inner);
  else _populate_dash_dropdown(inner);

  tk_->eval({"update", "idletasks"});
  const int pw = num("reqwidth", popup);
  // Centred under the icon with a gap of 15 pixels and never left of 0: an icon at x 400 and 26
  // wide with a 140 wide drop-down gives 400 - 57 = 343; at x 10 the result would be -47 and
  // becomes 0.
  tk_->eval({"wm", "geometry", popup, position_text(std::max(0, bx + floor_half(bw - pw)), by + bh + 15)});
  tk_->eval({"wm", "deiconify", popup});
  tk_->eval({"bind", popup, "<FocusOut>", commands_->add([this] { _schedule_collapse(); })});
  // An override-redirect window gets no focus from the window manager, so it is taken by force.
  // Without it no FocusOut would follow and a click elsewhere would leave the drop-down open.
  tk_->eval({"focus", "-force", popup});
  _update_section_toggle_highlight();
}

std::string SharedToolbarState::_add_swatch_row(const std::string& popup) {
  const std::string row = _new_path(popup);
  tk_->call({"frame", row, "-background", kDropdownBg, "-padx", 6, "-pady", 6});
  tk_->call({"pack", row});
  return row;
}

std::string SharedToolbarState::_add_swatch(const std::string& row, int w, int h, bool current,
                                            const char* plain_background, const tk::Arg& on_press) {
  const std::string swatch = _new_path(row);
  tk_->call({"canvas", swatch, "-width", w, "-height", h, "-background", current ? kCurrentBg : plain_background,
             "-highlightthickness", 1, "-highlightbackground", current ? kFrame : kLine, "-highlightcolor",
             current ? kFrame : kLine, "-borderwidth", 0, "-cursor", "hand2"});
  tk_->call({"pack", swatch, "-side", "left", "-padx", 1, "-pady", 1});
  tk_->eval({"bind", swatch, "<ButtonPress-1>", on_press});
  return swatch;
}

void SharedToolbarState::_populate_color_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  const std::string current = _shared_toolbar_engine ? _shared_toolbar_engine->color() : "";
  for (const char* colour : PRESET_COLORS) {
    // Passed as not current even for the engine's colour, because the highlight background would
    // replace the colour the swatch has to show. The border set below marks the current one
    // instead.
    const std::string swatch = _add_swatch(row, 12, 20, false, colour, tk::Arg{color_cmd_, colour});
    tk_->eval({swatch, "configure", "-background", colour, "-highlightbackground",
               current == colour ? kFrame : kLine});
    _shared_color_indicators[colour] = swatch;
  }
}

void SharedToolbarState::_populate_thickness_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  // 0 stands for no owner and equals no preset, so nothing is highlighted then.
  const int current = _shared_toolbar_engine ? _shared_toolbar_engine->thickness() : 0;
  for (int value : PRESET_THICKNESSES) {
    const std::string swatch =
        _add_swatch(row, 20, 20, value == current, kDropdownBg, tk::Arg{thickness_cmd_, value});
    // Drawn at its true width: the largest preset, 12, spans y 4 to 16 and still fits the 20 pixel
    // swatch.
    tk_->eval({swatch, "create", "line", 4, 10, 16, 10, "-fill", kText, "-width", value});
  }
}

void SharedToolbarState::_populate_dash_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  const std::string current = _shared_toolbar_engine ? _shared_toolbar_engine->dash_style() : "";
  for (const char* style : DASH_STYLE_NAMES) {
    const std::string swatch = _add_swatch(row, 20, 20, current == style, kDropdownBg, tk::Arg{dash_cmd_, style});
    const std::string s = style;
    // Shorter patterns than dash_pattern returns, since the sample line is just 12 pixels long: 4
    // and 3 show two dashes in it. The empty list draws a solid line.
    const tk::Arg dash = s == "dash" ? tk::Arg{4, 3} : s == "dot" ? tk::Arg{1, 3} : tk::Arg::list(std::vector<tk::Arg>{});
    tk_->eval({swatch, "create", "line", 4, 10, 16, 10, "-fill", kText, "-width", 2, "-dash", dash});
  }
}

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
