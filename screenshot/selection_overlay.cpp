#include "screenshot/selection_overlay.h"

#include <cstdio>
#include <exception>

#include "platform/screen_grabber.h"
#include "recognition/console.h"
#include "screenshot/photo_image.h"

namespace qv {
namespace {

// Widget and photo names are fixed and global to the interpreter, so only one overlay can exist at
// a time.
constexpr const char* kWindow = ".qv_selection";
constexpr const char* kBright = "qv_sel_bright";
constexpr const char* kDim = "qv_sel_dim";
constexpr const char* kDragCrop = "qv_sel_drag";
constexpr const char* kWindowCrop = "qv_sel_window";
constexpr const char* kBlue = "#1565C0";

std::string geometry(int w, int h, Point at) {
  return tk::geometry(w, h, at.x, at.y);
}

}  // namespace

SelectionOverlay::SelectionOverlay(std::shared_ptr<tk::Interp> tk, platform::WindowSystem& ws, RegionFn on_region,
                                   std::function<void()> on_closed)
    : _tk(std::move(tk)),
      _ws(ws),
      _on_region(std::move(on_region)),
      _on_closed(std::move(on_closed)),
      _commands(*_tk) {}

SelectionOverlay::~SelectionOverlay() {
  if (is_open()) _tk->eval({"destroy", sel_win});
  for (const char* photo : {kBright, kDim, kDragCrop, kWindowCrop}) _tk->eval({"image", "delete", photo});
}

void SelectionOverlay::start(bool range_mark) {
  // A dialog or menu of the program holds a grab: an overlay under it would take no input, and the dialog would
  // lose its keys. The selection ends before it began.
  if (!_tk->eval({"grab", "current"}).value.empty()) {
    if (_on_closed) _on_closed();
    return;
  }
  _range_mark_mode = range_mark;
  // An open overlay leaves the screen before the new grab, or the grab would freeze the old dimmed picture.
  if (is_open()) {
    // Not _close_selection: the selection goes on with a new picture, so _on_closed must not run
    // in between.
    _destroy_window();
    _tk->eval({"update", "idletasks"});
    // Waits until the X server has handled the removal; only then can the windows beneath receive
    // the events that the next update processes. The second sync makes sure their drawing has
    // arrived before the grab.
    _ws.sync(_tk->x_display());
    _tk->eval({"update"});  // the program's own windows beneath it repaint
    _ws.sync(_tk->x_display());
  }
  try {
    auto grabber = platform::open_screen_grabber();
    const Rect screen = grabber->virtual_screen();
    screenshot = bgrx_to_rgb(grabber->grab(screen));
    grabber->close();
    // The corner can be negative, for example -1920 when a monitor stands left of the main one.
    // All conversions between canvas and screen depend on it.
    _origin = {screen.left, screen.top};
    screen_w = screenshot.width();
    screen_h = screenshot.height();
  } catch (const std::exception& e) {
    print_line(std::string("[截图翻译] 截屏失败: ") + e.what());
    _range_mark_mode = false;
    // The selection ends here too: whatever was hidden for it (the mini bar) comes back.
    if (_on_closed) _on_closed();
    return;
  }
  _monitors = platform::monitors(_tk->x_display());
  _open_window();
}

void SelectionOverlay::_open_window() {
  sel_win = kWindow;
  sel_canvas = sel_win + ".c";
  _tk->call({"toplevel", sel_win, "-background", "black", "-borderwidth", 0, "-highlightthickness", 0});
  _tk->call({"wm", "overrideredirect", sel_win, 1});
  _tk->call({"wm", "attributes", sel_win, "-topmost", 1});
  _tk->call({"wm", "geometry", sel_win, geometry(screen_w, screen_h, _origin)});
  _tk->call({"canvas", sel_canvas, "-background", "black", "-highlightthickness", 0, "-borderwidth", 0, "-cursor",
             "cross", "-width", screen_w, "-height", screen_h});
  _tk->call({"pack", sel_canvas, "-fill", "both", "-expand", 1});
  if (put_rgb_photo(*_tk, kBright, screenshot))
    _tk->call({sel_canvas, "create", "image", 0, 0, "-anchor", "nw", "-image", kBright, "-tags", "bright_bg"});
  if (put_rgb_photo(*_tk, kDim, dim_image(screenshot)))
    _tk->call({sel_canvas, "create", "image", 0, 0, "-anchor", "nw", "-image", kDim, "-tags", "dim_overlay"});
  // Centred on the monitor the pointer is on: across the seam of two it could be read on neither.
  Rect on{_origin.x, _origin.y, screen_w, screen_h};
  int px = 0, py = 0;
  if (!_monitors.empty() && std::sscanf(_tk->call({"winfo", "pointerxy", "."}).c_str(), "%d %d", &px, &py) == 2)
    on = platform::monitor_for(_monitors, {px, py, 1, 1}).rect;
  _tk->call({sel_canvas, "create", "text", on.left - _origin.x + on.width / 2, on.top - _origin.y + 30, "-text",
             selection_hint(_range_mark_mode), "-fill", "white", "-font", tk::Arg{"Microsoft YaHei", 14}, "-tags",
             "hint"});

  auto point_handler = [this](void (SelectionOverlay::*fn)(int, int)) {
    return _commands.add([this, fn](const std::vector<std::string>& a) {
      if (a.size() == 2) (this->*fn)(std::stoi(a[0]), std::stoi(a[1]));
      return std::string();
    });
  };
  _tk->call({"bind", sel_canvas, "<ButtonPress-1>", tk::Arg{point_handler(&SelectionOverlay::_on_press), "%x", "%y"}});
  _tk->call({"bind", sel_canvas, "<B1-Motion>", tk::Arg{point_handler(&SelectionOverlay::_on_drag), "%x", "%y"}});
  _tk->call(
      {"bind", sel_canvas, "<ButtonRelease-1>", tk::Arg{point_handler(&SelectionOverlay::_on_release), "%x", "%y"}});
  _tk->call({"bind", sel_canvas, "<Motion>", tk::Arg{point_handler(&SelectionOverlay::_on_motion), "%x", "%y"}});
  _tk->call({"bind", sel_win, "<Escape>", _commands.add([this] { _cancel(); })});
  _tk->call({"update", "idletasks"});
  _ws.raise_window({_tk->x_display(), _tk->x_window(sel_win)});
  _tk->eval({"focus", "-force", sel_win});
  _ws.take_focus({_tk->x_display(), _tk->x_window(sel_win)});

  _is_dragging = false;
  _highlighted_win.reset();
  _win_detect_cache_pos.reset();
  _crop_item.clear();
  _frame_item.clear();
  _label_item.clear();
}

// Also works with no overlay open: the flag and the picture are reset, and _close_selection does
// nothing.
void SelectionOverlay::_cancel() {
  _range_mark_mode = false;
  _close_selection();
  screenshot = Image();
}

// The check makes a repeated call harmless, so _on_closed runs once for each window closed here.
void SelectionOverlay::_close_selection() {
  if (!is_open()) return;
  _destroy_window();
  if (_on_closed) _on_closed();
}

void SelectionOverlay::_destroy_window() {
  _tk->eval({"destroy", sel_win});
  sel_win.clear();
  sel_canvas.clear();
  // Photos belong to the interpreter, not to the canvas, and would keep their full-screen pixels
  // after the window is gone.
  for (const char* photo : {kBright, kDim, kDragCrop, kWindowCrop}) _tk->eval({"image", "delete", photo});
}

void SelectionOverlay::_delete_drag_items() {
  for (std::string* item : {&_crop_item, &_frame_item, &_label_item}) {
    if (!item->empty()) _tk->eval({sel_canvas, "delete", *item});
    item->clear();
  }
}

void SelectionOverlay::_on_press(int x, int y) {
  _start = {x, y};
  _is_dragging = false;
  _delete_drag_items();
  // The highlighted window stays remembered, so that a click without a drag picks it.
  _tk->eval({sel_canvas, "delete", "win_highlight"});
}

void SelectionOverlay::_on_drag(int x, int y) {
  // The threshold only starts a drag. Once begun, it continues even if the pointer returns close
  // to the press point.
  if (!_is_dragging && !drag_started(_start, {x, y})) return;
  _is_dragging = true;
  _highlighted_win.reset();
  _tk->eval({sel_canvas, "delete", "win_highlight"});
  const SelectionBox box = order_corners(_start, {x, y});
  // The crop is written into the same photo each time, so an existing canvas item shows the new
  // pixels and only has to be moved.
  if (shows_drag_crop(box) && put_rgb_photo(*_tk, kDragCrop, crop_frozen(screenshot, box.rect()))) {
    if (_crop_item.empty())
      _crop_item = _tk->call({sel_canvas, "create", "image", box.x1, box.y1, "-anchor", "nw", "-image", kDragCrop});
    else
      _tk->eval({sel_canvas, "coords", _crop_item, box.x1, box.y1});
  }
  if (_frame_item.empty())
    _frame_item =
        _tk->call({sel_canvas, "create", "rectangle", box.x1, box.y1, box.x2, box.y2, "-outline", kBlue, "-width", 2});
  else
    _tk->eval({sel_canvas, "coords", _frame_item, box.x1, box.y1, box.x2, box.y2});
  // A crop that appears only now (the drag first ran along one axis) would cover the frame's inner half.
  _tk->eval({sel_canvas, "raise", _frame_item});
  if (shows_drag_label(box)) {
    const std::string text = selection_size_label(box.width(), box.height());
    if (_label_item.empty())
      _label_item = _tk->call({sel_canvas, "create", "text", box.x2 - 4, box.y2 - 4, "-anchor", "se", "-text", text,
                               "-fill", kBlue, "-font", tk::Arg{"Consolas", 10, "bold"}});
    else {
      _tk->eval({sel_canvas, "coords", _label_item, box.x2 - 4, box.y2 - 4});
      _tk->eval({sel_canvas, "itemconfigure", _label_item, "-text", text});
    }
    _tk->eval({sel_canvas, "raise", _label_item});
  } else if (!_label_item.empty()) {
    // A box that has become too small parks its label outside the canvas instead of deleting it,
    // so it can return when the box grows again.
    _tk->eval({sel_canvas, "coords", _label_item, -100, -100});
  }
}

// Asks for the window list only when the pointer has really moved, and redraws only when the hit
// differs from the highlighted one; moving about inside one window causes no flicker.
void SelectionOverlay::_on_motion(int x, int y) {
  if (_is_dragging || (_win_detect_cache_pos && *_win_detect_cache_pos == Point{x, y})) return;
  const std::optional<WindowHit> hit = _find_window_at_point(x, y);
  _win_detect_cache_pos = Point{x, y};
  if (hit == _highlighted_win) return;
  _highlighted_win = hit;
  _tk->eval({sel_canvas, "delete", "win_highlight"});
  if (hit) _draw_highlight(*hit);
}

// The hit is in screen pixels; the canvas starts at the virtual screen's corner.
void SelectionOverlay::_draw_highlight(const WindowHit& hit) {
  // With an origin of -1920, a window whose left edge is at -1800 is drawn at canvas x 120.
  const int l = hit.left - _origin.x, t = hit.top - _origin.y, r = hit.right - _origin.x, b = hit.bottom - _origin.y;
  if (put_rgb_photo(*_tk, kWindowCrop, crop_frozen(screenshot, {l, t, hit.width(), hit.height()})))
    _tk->eval({sel_canvas, "create", "image", l, t, "-anchor", "nw", "-image", kWindowCrop, "-tags", "win_highlight"});
  _tk->eval({sel_canvas, "create", "rectangle", l, t, r, b, "-outline", kBlue, "-width", 3, "-tags", "win_highlight"});
  const std::string title = _title_of(hit.handle);
  if (!title.empty()) {
    const TitlePlacement place = title_placement({hit.handle, l, t, r, b}, screen_h);
    _tk->eval({sel_canvas, "create", "text", place.x, place.y, "-anchor", place.anchor, "-text", title, "-fill", kBlue,
               "-font", tk::Arg{"Microsoft YaHei", 10, "bold"}, "-tags", "win_highlight"});
  }
  _tk->eval({sel_canvas, "create", "text", r - 4, b - 4, "-anchor", "se", "-text",
             selection_size_label(hit.width(), hit.height()), "-fill", kBlue, "-font", tk::Arg{"Consolas", 9}, "-tags",
             "win_highlight"});
}

// Relies on _last_windows, which the lookup that produced the hit has just filled.
std::string SelectionOverlay::_title_of(unsigned long handle) {
  for (const auto& w : _last_windows)
    if (w.id == handle) return shorten_title(w.title);
  return "";
}

// The overlay covers the entire screen and would otherwise be the hit at every point. The main
// window is left out too. An id of 0 is not added.
std::set<unsigned long> SelectionOverlay::_get_exclude_hwnds() {
  std::set<unsigned long> excluded;
  for (const std::string& path : {sel_win, std::string(".")}) {
    if (path.empty() || _tk->eval({"winfo", "exists", path}).value != "1") continue;
    if (const unsigned long id = _ws.toplevel_id({_tk->x_display(), _tk->x_window(path)})) excluded.insert(id);
  }
  return excluded;
}

std::optional<WindowHit> SelectionOverlay::_find_window_at_point(int x, int y) {
  try {
    _last_windows = _ws.window_list(_tk->x_display());
    // The qv:: prefix selects the free function; the bare name would find this member.
    return qv::_find_window_at_point(_last_windows, x + _origin.x, y + _origin.y, _get_exclude_hwnds(),
                                     _monitors);
  } catch (const std::exception&) {
    // A failing window query counts as no window under the pointer, and dragging a region still
    // works.
    return std::nullopt;
  }
}

void SelectionOverlay::_on_release(int x, int y) {
  if (!is_open()) return;
  if (_is_dragging) {
    const SelectionBox box = order_corners(_start, {x, y});
    _close_and_hand_on(region_usable(box) ? std::optional<Rect>(box.rect()) : std::nullopt, false);
  } else {
    const std::optional<WindowHit> hit = _highlighted_win;
    std::optional<Rect> region;
    if (hit && window_usable(*hit))
      region = Rect{hit->left - _origin.x, hit->top - _origin.y, hit->width(), hit->height()};
    _close_and_hand_on(region, true);
  }
  _range_mark_mode = false;
  screenshot = Image();  // the frozen screen is not needed once the region is cut out
}

// A float takes the keyboard straight from the overlay, which goes after it: X gives the focus of a destroyed window
// to the root, where any Tk client under the pointer claims it on <Enter> and on <Leave> hands it to PointerRoot,
// from where the window manager gives it to the main window. A range mark takes no keyboard and recognises its
// region at once: the overlay goes first.
void SelectionOverlay::_close_and_hand_on(const std::optional<Rect>& canvas_rect, bool picked_window) {
  if (canvas_rect && !_range_mark_mode) {
    _hand_on(*canvas_rect, picked_window);
    _close_selection();
    return;
  }
  _close_selection();
  if (canvas_rect) _hand_on(*canvas_rect, picked_window);
}

// Cuts the region in canvas coordinates but reports its position in screen pixels: canvas x 120
// with origin -1920 is passed as -1800. Exceptions from the crop or the callback end here as a
// console line, so _on_release can still finish its cleanup.
void SelectionOverlay::_hand_on(const Rect& canvas_rect, bool picked_window) {
  const bool range_mark = _range_mark_mode;
  try {
    const Image region = crop_frozen(screenshot, canvas_rect);
    _on_region(region, canvas_rect.left + _origin.x, canvas_rect.top + _origin.y, range_mark);
  } catch (const std::exception& e) {
    const std::string tag = range_mark ? "[范围标记] " : "[截图翻译] ";
    print_line(tag + (picked_window ? "窗口裁剪失败: " : "裁剪失败: ") + e.what());
  }
}

}  // namespace qv
