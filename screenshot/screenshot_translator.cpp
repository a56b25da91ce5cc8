#include "screenshot/screenshot_translator.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "recognition/console.h"
#include "screenshot/float_texts.h"
#include "screenshot/photo_image.h"
#include "screenshot/translate_flow.h"

namespace qv {
namespace {

int to_int(const std::string& s) { return std::atoi(s.c_str()); }

// The widget's parent path: ".a.b" → ".a"; a toplevel's parent is ".".
std::string parent_of(const std::string& path) {
  // The last dot of ".a.b.c" is at index 4, which leaves ".a.b"; in ".a" it is at index 0, which
  // means the root. "." also yields ".", so a caller that climbs has to stop at the root itself.
  const size_t dot = path.rfind('.');
  return dot == 0 || dot == std::string::npos ? "." : path.substr(0, dot);
}

}  // namespace

// `parts` is moved from by the first initialiser, so the later ones read `_p`; the class must
// declare `_p` before those members, as members are initialised in the order of their declaration.
ScreenshotTranslator::ScreenshotTranslator(ScreenshotParts parts)
    : _p(std::move(parts)),
      _tk(_p.root),
      _timers(*_tk),
      _selection(
          _tk, _p.window_system,
          [this](const Image& region, int left, int top, bool range_mark) {
            if (range_mark) {
              _do_range_mark(region, left, top);
            } else {
              // This runs before the new float joins the list, so it ends annotation mode on the
              // floats that are already open.
              _deactivate_all_annotations();
              _show_and_translate(region, left, top);
            }
          },
          [this] { _p.host.on_selection_closed(); }),
      _range_mark(_p) {}

// `_current` shares ownership of a float, so it is released first; otherwise clearing the list
// would leave that float alive. The menu and the dialog are held as bare widget paths and have to
// be destroyed through Tk, an empty path meaning there is none.
ScreenshotTranslator::~ScreenshotTranslator() {
  _current.reset();
  _float_contexts.clear();
  _popups.clear();
  for (const std::string& w : {_menu, _dialog})
    if (!w.empty()) _tk->eval({"destroy", w});
}

void ScreenshotTranslator::start(bool range_mark) {
  _selection.start(range_mark);
  // The selection window counts as a cover too, so the watch starts once it has been opened.
  _watch_covers();
}

// Queues work for the Tk thread. `_alive` is tested when the function runs, not when it is queued,
// so a call still waiting when this object is destroyed does nothing, and `fn` may capture `this`.
void ScreenshotTranslator::_post(std::function<void()> fn) {
  std::weak_ptr<int> alive = _alive;
  _tk->post([alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

// --- Contexts and the current float ---------------------------------------------------------------------------

std::shared_ptr<FloatContext> ScreenshotTranslator::_context_of(const std::string& widget_or_win) const {
  // Climbs from the widget through its ancestors, so an event on a widget nested in the canvas,
  // say ".f.c.e", still finds the float through ".f.c".
  for (std::string path = widget_or_win; !path.empty(); path = parent_of(path)) {
    for (const auto& ctx : _float_contexts)
      if (ctx->canvas == path || ctx->win == path) return ctx;
    // The parent of "." is "." again, so without this stop a path outside all floats would loop
    // forever.
    if (path == ".") break;
  }
  return nullptr;
}

std::shared_ptr<FloatContext> ScreenshotTranslator::_context_of_engine(const FloatAnnotations* engine) const {
  // A float may have no engine, and its null pointer would equal a null argument; refusing null
  // here keeps such a float from being taken for the owner.
  if (!engine) return nullptr;
  for (const auto& ctx : _float_contexts)
    if (ctx->engine.get() == engine) return ctx;
  return nullptr;
}

// Matches the canvas path exactly, without climbing as `_context_of` does, and falls back to the
// current float's engine. The result is null when that float has none or no float is current.
FloatAnnotations* ScreenshotTranslator::_find_engine_for_widget(const std::string& widget) const {
  for (const auto& ctx : _float_contexts)
    if (ctx->canvas == widget) return ctx->engine.get();
  return _current ? _current->engine.get() : nullptr;
}

// Besides moving the pointer, this brings the shared toolbar's look in line with the float's
// click-through state. A null context just clears `_current`.
void ScreenshotTranslator::_make_current(const std::shared_ptr<FloatContext>& ctx) {
  _current = ctx;
  if (!ctx) return;
  const bool through = ctx->display.penetrate_mode && ctx->exists();
  // `poll_running` keeps a float to one poll; a second call would start another chain of 50 ms
  // timers beside the first.
  if (through && !ctx->poll_running) _penetrate_ctrl_poll(ctx);
  if (auto& toolbar = _p.annotations.toolbar) toolbar->set_penetrate_look(through);
}

void ScreenshotTranslator::_switch_to_float_context(const std::string& widget_or_win) {
  if (auto ctx = _context_of(widget_or_win)) _make_current(ctx);
}

// --- Opening a float ------------------------------------------------------------------------------------------

void ScreenshotTranslator::_show_and_translate(const Image& region_img, int offset_x, int offset_y) {
  auto ctx = std::make_shared<FloatContext>(*_tk, _p.window_system, region_img, Point{offset_x, offset_y});
  _float_contexts.push_back(ctx);
  _deselect_trans_text();
  _make_current(ctx);
  // The engine belongs to the context, so its callbacks hold the context weakly; a shared pointer
  // in them would form a cycle and keep a closed float alive.
  if (_p.annotations) {
    std::weak_ptr<FloatContext> weak = ctx;
    auto on = [this, weak](void (ScreenshotTranslator::*fn)()) {
      return [this, weak, fn] {
        if (weak.lock()) (this->*fn)();
      };
    };
    ctx->engine = _p.annotations.make_engine({ctx->win, ctx->canvas, on(&ScreenshotTranslator::_do_translate_action),
                                              on(&ScreenshotTranslator::_do_toggle_action),
                                              on(&ScreenshotTranslator::_do_recognize_action),
                                              on(&ScreenshotTranslator::_toggle_penetrate_mode)});
  }
  ctx->render();
  // Tk defers geometry work until it is idle; doing it now gives the window its size before the
  // toolbar is placed beside it.
  _tk->eval({"update", "idletasks"});
  if (ctx->engine) {
    ctx->engine->_show_toolbar();
    ctx->engine->_position_toolbar();
  }
  _p.window_system.raise_window(ctx->native());
  _tk->eval({"focus", "-force", ctx->win});
  _p.window_system.take_focus(ctx->native());
  {
    // The windows the selection took off the screen come back after this, and a window manager gives one of them the
    // focus: take it again.
    std::weak_ptr<FloatContext> weak = ctx;
    ctx->timers().after(50, [this, weak] {
      if (auto c = weak.lock()) {
        _tk->eval({"focus", "-force", c->win});
        _p.window_system.take_focus(c->native());
      }
    });
  }
  if (ctx->engine) {
    std::weak_ptr<FloatContext> weak = ctx;
    ctx->timers().after(100, [weak] {
      if (auto c = weak.lock(); c && c->engine) c->engine->_position_toolbar();
    });
  }
  _bind_float(*ctx);
  // This binds keys on `_current`, so it relies on `_make_current` having run for the new float
  // above.
  _rebind_annotation_tool_hotkeys();
}

void ScreenshotTranslator::_bind_float(FloatContext& ctx) {
  const std::string win = ctx.win, canvas = ctx.canvas;
  tk::CommandSet& commands = ctx.commands();
  auto bind_key = [&](const char* sequence, std::function<void()> fn) {
    _tk->call({"bind", win, sequence, commands.add(std::move(fn))});
  };
  auto pointer = [this, &commands](void (ScreenshotTranslator::*fn)(const std::string&, int, int)) {
    return commands.add([this, fn](const std::vector<std::string>& a) {
      if (a.size() == 3) (this->*fn)(a[0], to_int(a[1]), to_int(a[2]));
      return std::string();
    });
  };
  _tk->call(
      {"bind", canvas, "<ButtonPress-1>", tk::Arg{pointer(&ScreenshotTranslator::_on_float_press), "%W", "%x", "%y"}});
  _tk->call({"bind", canvas, "<B1-Motion>", tk::Arg{pointer(&ScreenshotTranslator::_on_float_drag), "%W", "%x", "%y"}});
  _tk->call({"bind", canvas, "<ButtonRelease-1>",
             tk::Arg{pointer(&ScreenshotTranslator::_on_float_release), "%W", "%x", "%y"}});
  _tk->call({"bind", canvas, "<Double-Button-1>",
             tk::Arg{pointer(&ScreenshotTranslator::_on_float_double_click), "%W", "%x", "%y"}});
  const std::string right = commands.add([this](const std::vector<std::string>& a) {
    if (a.size() == 5) _on_float_right_click(a[0], to_int(a[1]), to_int(a[2]), to_int(a[3]), to_int(a[4]));
    return std::string();
  });
  _tk->call({"bind", canvas, "<ButtonPress-3>", tk::Arg{right, "%W", "%x", "%y", "%X", "%Y"}});
  // The wheel is bound once, on the window: the canvas's events reach it through its binding tags, so one notch
  // is one step.
  for (const auto& [button, delta] : {std::pair{"<Button-4>", 120}, std::pair{"<Button-5>", -120}}) {
    const std::string wheel = commands.add([this, delta = delta](const std::vector<std::string>& a) {
      if (a.size() == 2) _on_float_wheel(a[0], delta, to_int(a[1]));
      return std::string();
    });
    _tk->call({"bind", win, button, tk::Arg{wheel, "%W", "%s"}});
  }
  // While the engine's text input is open, Space and Escape belong to it.
  auto text_key = [this, win](const char* keysym, const char* chars) {
    auto ctx = _context_of(win);
    return ctx && ctx->engine && ctx->engine->text_input_active() && ctx->engine->_on_text_key(keysym, chars);
  };
  bind_key("<Escape>", [this, win, canvas, text_key] {
    if (!text_key("Escape", "")) _close_specific_float(win, canvas);
  });
  bind_key("<space>", [this, win, text_key] {
    if (!text_key("space", " ")) _on_float_space(win);
  });
  for (const char* k : {"<Control-c>", "<Control-C>"}) bind_key(k, [this] { _on_float_ctrl_c(); });
  for (const char* k : {"<Control-z>", "<Control-Z>"}) bind_key(k, [this] { _annotation_undo(); });
  for (const char* k : {"<Control-y>", "<Control-Y>"}) bind_key(k, [this] { _annotation_redo(); });
  for (const char* k : {"<Alt-b>", "<Alt-B>"}) bind_key(k, [this] { _annotation_toggle(); });
  bind_key("<Return>", [this] { _annotation_stop_via_enter(); });
  for (const char* k : {"<Alt-f>", "<Alt-F>"}) bind_key(k, [this] { _do_translate_action(); });
  for (const char* k : {"<Alt-g>", "<Alt-G>"}) bind_key(k, [this] { _do_toggle_action(); });
  for (const char* k : {"<Alt-d>", "<Alt-D>"}) bind_key(k, [this] { _do_recognize_action(); });
  for (const char* k : {"<Alt-x>", "<Alt-X>"}) bind_key(k, [this] { _toggle_penetrate_mode(); });
  const std::string focus_out = commands.add([this, win](const std::vector<std::string>& a) {
    if (a.size() == 1 && a[0] == win) _on_float_focus_out();
    return std::string();
  });
  _tk->call({"bind", win, "<FocusOut>", tk::Arg{focus_out, "%W"}});
}

void ScreenshotTranslator::_rebind_annotation_tool_hotkeys() {
  if (!_current || !_current->exists()) return;
  for (const AnnotationTool& tool : annotation_tools()) {
    const std::string tool_name = tool.tool;
    for (const std::string& sequence : tool_key_sequences(tool_key_name(_p.config.get(tool.key)))) {
      // Each command captures its own copy of the tool's name, because it runs long after the loop
      // has moved on.
      const std::string command = _current->commands().add([this, tool_name] { _annotation_set_tool(tool_name); });
      _tk->eval({"bind", _current->win, sequence, command});
    }
  }
}

// --- Mouse on a float -----------------------------------------------------------------------------------------

void ScreenshotTranslator::_on_float_press(const std::string& widget, int x, int y) {
  _switch_to_float_context(widget);
  if (!_current) return;
  // In click-through mode the press merely records where a move starts; focus, annotation and text
  // selection are left alone.
  if (_current->display.penetrate_mode) {
    _drag_start = {x, y};
    return;
  }
  _tk->eval({"focus", "-force", _current->win});
  _p.window_system.take_focus(_current->native());
  FloatAnnotations* engine = _find_engine_for_widget(widget);
  // The floats share one toolbar, so a press hands it to the engine of the float that was pressed.
  if (engine && _p.annotations.toolbar) _p.annotations.toolbar->_switch_shared_engine(*engine);
  _annotation_consumed_press = false;
  // The engine is remembered so that the drag and release that follow go to the one that saw the
  // press.
  _active_press_engine = engine;
  if (engine && engine->active()) {
    // A press the engine takes must not move the float; the flag makes `_on_float_drag` stop even
    // when the engine declines a later motion.
    if (engine->on_press(x, y)) {
      _annotation_consumed_press = true;
      return;
    }
    // The press may itself have ended annotation mode. The canvas is then drawn again, and the
    // press goes no further, so it selects no text.
    if (!engine->active()) {
      _render_float_canvas();
      return;
    }
  }
  if (_current->display.overlay_shown()) {
    std::string item;
    // A hit selects the text but still records the start point, so the float can be dragged by its
    // text; a miss drops the old selection.
    if (_overlay_text_at(widget, x, y, &item)) {
      _select_trans_text(item);
      _drag_start = {x, y};
      return;
    }
    _deselect_trans_text();
  }
  _drag_start = {x, y};
}

void ScreenshotTranslator::_on_float_drag(const std::string& widget, int x, int y) {
  if (_current && _current->display.penetrate_mode) {
    // The coordinates are relative to a window that follows the pointer, so the difference from
    // the press is the step still to make. Pressed at x 10 with offset 100, a motion to x 25 moves
    // the float to 115; the pointer is then over x 10 again and the next step starts from zero.
    _current->move_to({_current->offset.x + x - _drag_start.x, _current->offset.y + y - _drag_start.y});
    return;
  }
  FloatAnnotations* engine = _active_press_engine ? _active_press_engine : _find_engine_for_widget(widget);
  // An active engine gets the motion first. If it declines and did not take the press either, the
  // motion moves the float.
  if (engine && engine->active() && engine->on_drag(x, y)) return;
  if (_annotation_consumed_press) return;
  auto& toolbar = _p.annotations.toolbar;
  // The toolbar is hidden while the float moves; `_on_float_release` shows it again.
  if (toolbar && toolbar->window_exists()) toolbar->withdraw();
  std::shared_ptr<FloatContext> ctx;
  for (const auto& c : _float_contexts)
    if (c->canvas == widget) ctx = c;
  if (!ctx) ctx = _current;
  if (!ctx) return;
  ctx->move_to({ctx->offset.x + x - _drag_start.x, ctx->offset.y + y - _drag_start.y});
  if (engine) engine->_position_toolbar();
}

void ScreenshotTranslator::_on_float_release(const std::string& widget, int x, int y) {
  _annotation_consumed_press = false;
  FloatAnnotations* engine = _active_press_engine ? _active_press_engine : _find_engine_for_widget(widget);
  if (engine && engine->active()) engine->on_release(x, y);
  auto& toolbar = _p.annotations.toolbar;
  if (toolbar && toolbar->window_exists()) {
    // Brings back a toolbar that the drag withdrew, then places it for the float's new position.
    toolbar->reshow();
    if (FloatAnnotations* owner = toolbar->owner()) owner->_position_toolbar();
  }
}

// --- Closing --------------------------------------------------------------------------------------------------

void ScreenshotTranslator::_close_specific_float(const std::string& win, const std::string& canvas) {
  // This shared pointer keeps the context usable after it has left the list and `_current`.
  std::shared_ptr<FloatContext> closing;
  for (const auto& ctx : _float_contexts)
    if (ctx->win == win || ctx->canvas == canvas) {
      closing = ctx;
      break;
    }
  if (!closing) return;
  FloatAnnotations* engine = closing->engine.get();
  auto& toolbar = _p.annotations.toolbar;
  // The toolbar refers to its owner's engine, which is about to go. It passes to the first other
  // float that has an engine, or is hidden when there is none.
  if (engine && toolbar && toolbar->owner() == engine) {
    std::shared_ptr<FloatContext> next;
    for (const auto& ctx : _float_contexts)
      if (ctx != closing && ctx->engine) {
        next = ctx;
        break;
      }
    if (next)
      toolbar->_switch_shared_engine(*next->engine);
    else
      toolbar->_hide_toolbar();
  }
  if (engine) engine->deactivate(false);
  // This is a plain pointer, so a later drag or release would use a destroyed engine if it were
  // not cleared.
  if (_active_press_engine == engine) _active_press_engine = nullptr;
  if (_selection_canvas == closing->canvas) {
    _selected_trans_item.clear();
    _selected_trans_bg.clear();
    _selection_canvas.clear();
  }
  if (_current == closing) _current.reset();
  _float_contexts.remove_if([&](const auto& ctx) { return ctx->win == win || ctx->canvas == canvas; });
  closing->destroy_window();
  // The empty timer holds the last reference until the event loop runs again. Closing can come
  // from the float's own Escape binding, whose command belongs to the context and must not be
  // destroyed while it runs.
  _timers.after(0, [closing] {});
  // The last float takes a toolbar without an owner with it.
  if (_float_contexts.empty() && toolbar && toolbar->window_exists()) toolbar->_hide_toolbar();
}

// Only a focus that went to another application ends annotation mode. The float's <FocusOut> comes with any
// detail (posting its menu moves the focus out and back, another client taking it reads "NotifyAncestor"): judge by
// where the X focus is once it has settled.
void ScreenshotTranslator::_on_float_focus_out() {
  _timers.cancel(_focus_check);
  _focus_check = _timers.after(50, [this] {
    _focus_check = 0;
    _check_focus_loss();
  });
}

void ScreenshotTranslator::_check_focus_loss() {
  auto& toolbar = _p.annotations.toolbar;
  if (!toolbar) return;
  if (!_menu.empty() && _tk->eval({"winfo", "ismapped", _menu}).value == "1") return;
  if (!_p.window_system.focus_in_other_client(_tk->x_display())) return;
  if (FloatAnnotations* owner = toolbar->owner(); owner && owner->active()) owner->deactivate(false);
}

// --- Annotation commands on the toolbar owner -----------------------------------------------------------------

void ScreenshotTranslator::_annotation_toggle() {
  auto& toolbar = _p.annotations.toolbar;
  FloatAnnotations* owner = toolbar ? toolbar->owner() : nullptr;
  if (!owner) return;
  // The cases are tried in order: an active mode ends, an idle but open toolbar is hidden, and the
  // mode starts when neither applies.
  if (owner->active())
    owner->deactivate(true);
  else if (toolbar->window_exists())
    toolbar->_hide_toolbar();
  else
    owner->activate();
  _render_float_canvas();
}

void ScreenshotTranslator::_annotation_stop_via_enter() {
  auto& toolbar = _p.annotations.toolbar;
  FloatAnnotations* owner = toolbar ? toolbar->owner() : nullptr;
  if (!owner) return;
  // Enter first completes an open text input and leaves the mode on; it takes another Enter to end
  // the mode.
  if (owner->text_input_active()) {
    owner->_finalize_text_input();
  } else if (owner->active()) {
    owner->deactivate(false);
    _render_float_canvas();
  }
}

void ScreenshotTranslator::_annotation_set_tool(const std::string& tool) {
  auto& toolbar = _p.annotations.toolbar;
  FloatAnnotations* owner = toolbar ? toolbar->owner() : nullptr;
  if (!owner) return;
  // With the toolbar open a tool can be chosen before the mode is active; without it, the key
  // counts just while the mode is on.
  if (toolbar->window_exists()) {
    owner->set_tool(tool);
    _render_float_canvas();
  } else if (owner->active()) {
    owner->set_tool(tool);
  }
}

void ScreenshotTranslator::_annotation_undo() {
  // Undo and redo go to the toolbar's owner, which need not be the float whose window received the
  // key.
  if (auto& toolbar = _p.annotations.toolbar; toolbar && toolbar->owner()) toolbar->owner()->undo();
}

void ScreenshotTranslator::_annotation_redo() {
  if (auto& toolbar = _p.annotations.toolbar; toolbar && toolbar->owner()) toolbar->owner()->redo();
}

void ScreenshotTranslator::_deactivate_all_annotations() {
  for (const auto& ctx : _float_contexts)
    if (ctx->engine && ctx->engine->active()) ctx->engine->deactivate(false);
}

// --- Drawing, zoom, opacity, click-through, display cycle -----------------------------------------------------

void ScreenshotTranslator::_render_float_canvas() {
  if (!_current) return;
  // The selected item belongs to the drawing about to be replaced, so it is forgotten before the
  // redraw. A selection on another float's canvas stays.
  if (_current->canvas == _selection_canvas) {
    _selected_trans_item.clear();
    _selected_trans_bg.clear();
    _selection_canvas.clear();
  }
  _current->render();
}

void ScreenshotTranslator::_position_owner_toolbar_soon(int delay_ms) {
  auto& toolbar = _p.annotations.toolbar;
  if (!toolbar) return;
  // The timer keeps its own copy of the toolbar pointer and asks for the owner when it fires,
  // since the owner may have changed or gone by then.
  _timers.after(delay_ms, [toolbar] {
    if (FloatAnnotations* owner = toolbar->owner()) owner->_position_toolbar();
  });
}

void ScreenshotTranslator::_on_float_wheel(const std::string& widget, int delta, int state) {
  _switch_to_float_context(widget);
  if (!_current) return;
  FloatDisplay& d = _current->display;
  // Bit 4 of the event state is Ctrl. Ctrl with the wheel changes the opacity, in click-through
  // mode too; the plain wheel zooms and is ignored in that mode.
  if (state & 4) {
    d.alpha_step(delta);
    _current->apply_alpha();
    return;
  }
  if (d.penetrate_mode) return;
  d.zoom_step(delta);
  _render_float_canvas();
  auto& toolbar = _p.annotations.toolbar;
  if (toolbar && toolbar->owner()) {
    // The zoom changes the float's size, so pending geometry work is done before the toolbar is
    // placed, and it is placed once more after 30 ms.
    _tk->eval({"update", "idletasks"});
    toolbar->owner()->_position_toolbar();
    _position_owner_toolbar_soon(30);
  }
}

void ScreenshotTranslator::_toggle_penetrate_mode() {
  if (!_current || !_current->exists()) return;
  FloatDisplay& d = _current->display;
  auto& toolbar = _p.annotations.toolbar;
  if (!d.penetrate_mode) {
    // The mode has to be on before the poll starts, because `_penetrate_ctrl_poll` ends at once
    // when it finds it off. That is also how the poll stops after the mode is switched off below.
    d.begin_click_through();
    _set_float_click_through(true);
    if (toolbar) toolbar->set_penetrate_look(true);
    _show_penetrate_hint();
    if (!_current->poll_running) _penetrate_ctrl_poll(_current);
  } else {
    d.end_click_through();
    _set_float_click_through(false);
    // The window takes the opacity that `end_click_through` leaves in the display state.
    _tk->eval({"wm", "attributes", _current->win, "-alpha", d.float_alpha});
    if (toolbar) toolbar->set_penetrate_look(false);
  }
}

void ScreenshotTranslator::_set_float_click_through(bool enable) {
  if (_current) _current->set_click_through(enable);
}

// Each click-through float has its own poll: while Ctrl is held it takes the mouse, so it can be moved and its
// opacity changed; within 50 ms of Ctrl's release clicks pass through again.
void ScreenshotTranslator::_penetrate_ctrl_poll(std::weak_ptr<FloatContext> weak) {
  auto ctx = weak.lock();
  if (!ctx) return;
  if (!ctx->display.penetrate_mode || !ctx->exists()) {
    // Clearing the flag lets `_toggle_penetrate_mode` or `_make_current` start a new poll later.
    ctx->poll_running = false;
    return;
  }
  ctx->poll_running = true;
  const bool ctrl = _p.window_system.ctrl_down(_tk->x_display());
  // Input should pass exactly when Ctrl is up, so equal values mean a change is due: Ctrl down
  // while input passes makes the float take the mouse, and Ctrl up while it does not lets clicks
  // through again. Otherwise the window is left alone.
  if (ctrl == ctx->input_passes()) ctx->set_click_through(!ctrl);
  ctx->timers().after(50, [this, weak] { _penetrate_ctrl_poll(weak); });
}

void ScreenshotTranslator::_show_penetrate_hint() {
  _show_hint("鼠标已穿透截图，按住Ctrl键，可以移动，滚轮调节透明度，再次点击退出", 11, 12, 6, 10000);
}

void ScreenshotTranslator::_on_float_space(const std::string& widget) {
  _switch_to_float_context(widget);
  _do_toggle_action();
}

void ScreenshotTranslator::_do_toggle_action() {
  // When `cycle_view` returns false the view stays as it is and the redraw is skipped.
  if (!_current || !_current->display.cycle_view()) return;
  _render_float_canvas();
}

// --- Translate action -----------------------------------------------------------------------------------------

void ScreenshotTranslator::_do_translate_action() {
  if (!_current) return;
  // The exchange tests and sets the flag in one step, so one translation runs at a time across all
  // floats and a start during it is ignored.
  if (_work->translating.exchange(true)) return;
  _render_float_canvas();
  std::weak_ptr<FloatContext> target = _current;
  // The number goes with each text of this run, so `add_translation` is told which run a text
  // belongs to.
  const unsigned run = ++_translation_runs;
  // The image, the screen resolution and the font size are read here on the UI thread, so the
  // worker needs neither Tk nor the settings for them.
  const Image image = _current->original_img;
  const double ppi = screen_ppi(*_tk);
  const int start_size = _p.config.get(cfg::TOOLTIP_FONT_SIZE);
  // std::thread throws when the system cannot start another thread.
  try {
    _start_translate_worker(target, run, image, ppi, start_size);
  } catch (const std::exception& e) {
    // No worker will clear the guard: without this every later start would be ignored.
    _work->translating = false;
    print_line(std::string("[截图翻译] 翻译错误: ") + e.what());
  }
}

void ScreenshotTranslator::_start_translate_worker(std::weak_ptr<FloatContext> target, unsigned run,
                                                   const Image& image, double ppi, int start_size) {
  std::weak_ptr<int> alive = _alive;
  // The worker may outlive this object. It uses `this` just inside posted functions, after the
  // `alive` test; `work` and `tk` are shared, and the recognizer and translator are references to
  // objects the application keeps.
  std::thread([this, alive, target, run, image, ppi, start_size, work = _work, tk = _tk, &recognizer = _p.recognizer,
               &translator = _p.translator, clean = _p.clean_fn] {
    try {
      const TranslateFlowParts parts{recognizer, translator, clean, cjk_font_measure(), start_size};
      // Each text is posted as soon as the flow delivers it, so the float fills up step by step
      // instead of waiting for the whole image.
      _do_translate_ocr_then_text(parts, image, ppi, [&](OverlayText t) {
        tk->post([this, alive, target, run, t] {
          if (alive.lock()) _overlay_text(target, run, t);
        });
      });
      tk->post([this, alive] {
        if (alive.lock()) _render_float_canvas();
      });
    } catch (const std::exception& e) {
      print_line(std::string("[截图翻译] 翻译错误: ") + e.what());
    }
    // Reached after success and after a caught exception alike. Texts may still be queued at this
    // point, so a new run can start before they have been shown.
    work->translating = false;
  }).detach();
}

void ScreenshotTranslator::_overlay_text(std::weak_ptr<FloatContext> weak, unsigned run, OverlayText result) {
  auto ctx = weak.lock();
  if (!ctx) return;  // the float closed meanwhile
  // `_render_float_canvas` draws `_current`, so the float that receives the text has to become
  // current first.
  if (ctx != _current) _make_current(ctx);
  ctx->display.add_translation(run, std::move(result));
  _render_float_canvas();
}

// --- Recognize action -----------------------------------------------------------------------------------------

void ScreenshotTranslator::_do_recognize_action() {
  if (auto& toolbar = _p.annotations.toolbar)
    if (auto owner_ctx = _context_of_engine(toolbar->owner())) _make_current(owner_ctx);
  if (!_current) return;
  std::weak_ptr<FloatContext> target = _current;
  const Image image = _current->original_img;
  const double ppi = screen_ppi(*_tk);
  try {
    _start_recognize_worker(target, image, ppi);
  } catch (const std::exception& e) {
    print_line(std::string("[识别] OCR错误: ") + e.what());
    _show_ocr_popup({std::string("识别错误: ") + e.what()}, false, target);
  }
}

void ScreenshotTranslator::_start_recognize_worker(std::weak_ptr<FloatContext> target, const Image& image,
                                                   double ppi) {
  std::weak_ptr<int> alive = _alive;
  std::thread([this, alive, target, image, ppi, work = _work, tk = _tk] {
    auto post = [&](std::function<void()> fn) {
      tk->post([alive, fn] {
        if (alive.lock()) fn();
      });
    };
    try {
      const std::vector<OcrLine> items = work->standalone_ocr._ocr_recognize_standalone(image);
      const PopupText popup = popup_text(items);
      post([this, popup, target] { _show_ocr_popup(popup.lines, popup.is_chinese, target); });
      if (items.empty()) return;
      std::vector<OverlayText> overlay = recognition_overlay(items, cjk_font_measure(), ppi);
      post([this, target, overlay] { _apply_recognition(target, overlay); });
    } catch (const std::exception& e) {
      print_line(std::string("[识别] OCR错误: ") + e.what());
      const std::string message = std::string("识别错误: ") + e.what();
      post([this, message, target] { _show_ocr_popup({message}, false, target); });
    }
  }).detach();
}

void ScreenshotTranslator::_apply_recognition(std::weak_ptr<FloatContext> weak, std::vector<OverlayText> overlay) {
  auto ctx = weak.lock();
  if (!ctx) return;
  if (ctx != _current) _make_current(ctx);
  // A new recognition replaces the previous overlay as a whole, unlike translations, which are
  // added text by text.
  ctx->display.ocr_overlay_results = std::move(overlay);
  ctx->display.show_ocr_overlay = true;
  _render_float_canvas();
}

void ScreenshotTranslator::_show_ocr_popup(const std::vector<std::string>& lines, bool is_chinese,
                                           std::weak_ptr<FloatContext> from) {
  auto popup = std::make_shared<OcrPopup>(_tk, _p.translator, _p.window_system);
  _popups.push_back(popup);
  std::weak_ptr<OcrPopup> weak = popup;
  std::optional<Rect> float_rect;
  if (auto ctx = from.lock(); ctx && ctx->exists())
    float_rect = Rect{ctx->offset.x, ctx->offset.y, to_int(_tk->eval({"winfo", "width", ctx->win}).value),
                      to_int(_tk->eval({"winfo", "height", ctx->win}).value)};
  popup->_show_ocr_popup(lines, is_chinese, [this, weak] {
    // Dropped after the Destroy event's handler has returned: the handler belongs to the popup.
    _post([this, weak] {
      std::erase_if(_popups, [&](const auto& p) { return p == weak.lock(); });
      std::erase_if(_popup_floats, [&](const auto& entry) {
        return std::none_of(_popups.begin(), _popups.end(), [&](const auto& p) { return p->window() == entry.first; });
      });
    });
  }, float_rect);
  _popup_floats[popup->window()] = std::move(from);
  _watch_covers_when_mapped(popup->window());
}

}  // namespace qv
