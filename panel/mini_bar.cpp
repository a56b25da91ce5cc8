#include "panel/mini_bar.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "panel/mini_bar_render.h"
#include "panel/popup_placement.h"
#include "platform/app_dir.h"
#include "platform/argb_window.h"
#include "platform/icon_file.h"

namespace qv {
namespace {

using tk::Arg;
using M = MiniBarModel;

constexpr const char* kMainWindow = ".";
constexpr const char* kLogoFile = "Quorvantis商标.png";
constexpr int kGapWatchMs = 50;
constexpr int kCompositorCheckMs = 500;

int next_photo_number() {
  // Photo names are shared by the whole interpreter. A number for each bar keeps one bar's
  // destroy() from deleting another's picture.
  static int n = 0;
  return ++n;
}

// An empty or non-numeric answer from Tk becomes 0.
int to_int(const std::string& s) { return std::atoi(s.c_str()); }

// The plus sign stays in front of negative values: (-5, 10) gives "+-5+10", five pixels beyond the
// left edge. A plain "-5" would be measured from the right edge.
std::string position(int x, int y) { return "+" + std::to_string(x) + "+" + std::to_string(y); }

}  // namespace

FloatingMiniBar::FloatingMiniBar(std::shared_ptr<tk::Interp> ui, PanelHost& app, platform::WindowSystem& ws,
                                 std::function<void()> on_restore_full)
    : ui_(std::move(ui)),
      app_(app),
      on_restore_full_(std::move(on_restore_full)),
      ws_(ws),
      _win(*ui_, ws, "qv_mini_bar"),
      commands_(*ui_),
      timers_(*ui_),
      _photo("qv_mini_bar_photo" + std::to_string(next_photo_number())) {
  // Passes two event fields on as integers and drops a call with another count.
  auto xy = [](const std::vector<std::string>& a, auto&& fn) {
    if (a.size() == 2) fn(to_int(a[0]), to_int(a[1]));
    return std::string();
  };
  // The commands are registered once here, and _bind_canvas attaches the same ones to each new
  // window.
  cmd_enter_ = commands_.add([this] { _on_enter(); });
  cmd_leave_ = commands_.add([this] { _on_leave(); });
  cmd_move_ = commands_.add([this, xy](const std::vector<std::string>& a) {
    return xy(a, [this](int x, int y) { _on_mouse_move(x, y); });
  });
  cmd_press_ = commands_.add([this, xy](const std::vector<std::string>& a) {
    return xy(a, [this](int x, int y) { _on_press(x, y); });
  });
  cmd_motion_ = commands_.add([this, xy](const std::vector<std::string>& a) {
    return xy(a, [this](int x, int y) { _on_motion(x, y); });
  });
  cmd_release_ = commands_.add([this, xy](const std::vector<std::string>& a) {
    return xy(a, [this](int x, int y) { _on_release(x, y); });
  });
  cmd_right_ = commands_.add([this] { _restore_full(); });
}

FloatingMiniBar::~FloatingMiniBar() { destroy(); }

void FloatingMiniBar::show() {
  if (_has_window()) {
    _shown = true;
    _follow_compositor();
    // Hidden while open (a click on the screenshot circle), it comes back closed unless the pointer is on it.
    if ((model_.expanded() || model_.animating()) && !_pointer_in_bar()) {
      timers_.cancel(anim_timer_);
      timers_.cancel(gap_timer_);
      anim_timer_ = gap_timer_ = 0;
      model_.reset();
    }
    _draw();
    _force_topmost();
    _watch_compositor();
    if (_first_show) _show_first_hint();
    return;
  }
  _create_window();
  _watch_compositor();
}

bool FloatingMiniBar::_has_window() {
  // Tk is asked as well, because a remembered path does not prove that the window still exists.
  return !window_path().empty() && ui_->eval({"winfo", "exists", window_path()}).value == "1";
}

void FloatingMiniBar::_force_topmost() {
  if (_argb) ws_.force_topmost({ui_->x_display(), ui_->x_window(argb_path_)});
  else _win.force_topmost();
}

// Clears both kinds of window, whichever was in use, so the next creation can choose again.
// _argb_failed is deliberately left alone and keeps ruling out the 32-bit window.
void FloatingMiniBar::_destroy_window() {
  _win.destroy();
  if (!argb_path_.empty()) ui_->eval({"destroy", argb_path_});
  argb_path_.clear();
  argb_frame_.release();
  _argb = false;
}

// A borderless toplevel of 32-bit depth with no background of its own: every pixel comes from the frame.
bool FloatingMiniBar::_create_argb_window() {
  static int n = 0;
  argb_path_ = ".qv_mini_bar_argb" + std::to_string(++n);
  // A window whose visual differs from its parent's needs a colormap of its own, or X refuses to
  // create it. The empty background stops Tk from painting over the pixels.
  if (!ui_->eval({"toplevel", argb_path_, "-visual", Arg{"truecolor", 32}, "-colormap", "new", "-background", "",
                  "-borderwidth", 0, "-highlightthickness", 0, "-width", 42, "-height", 42})
           .ok) {
    argb_path_.clear();
    return false;
  }
  ui_->call({"wm", "withdraw", argb_path_});
  ui_->call({"wm", "overrideredirect", argb_path_, 1});
  ui_->call({"wm", "attributes", argb_path_, "-topmost", 1});
  // Tk knows nothing of these pixels and cannot repaint them, so the last frame is kept and sent
  // again whenever the window is exposed.
  ui_->call({"bind", argb_path_, "<Expose>", commands_.add([this] {
               if (_argb && !argb_frame_.empty())
                 platform::put_argb_pixels({ui_->x_display(), ui_->x_window(argb_path_)}, argb_frame_);
             })});
  _argb = true;
  return true;
}

bool FloatingMiniBar::_smooth_wanted() {
  void* display = ui_->x_display();
  return !_argb_failed && platform::compositor_running(display) && platform::has_argb_visual(display);
}

void FloatingMiniBar::_rebuild_window(bool smooth) {
  const auto rect = _window_rect(window_path());
  _destroy_window();
  if (!smooth || !_create_argb_window()) _win.ensure(M::_TCLR);
  _bind_canvas();
  if (rect) ui_->call({"wm", "geometry", window_path(), position(rect->left, rect->top)});
}

void FloatingMiniBar::_follow_compositor() {
  if (_drawing) {  // a frame is being put into the window that would go: once it is done
    timers_.after(0, [this] { _follow_compositor(); });
    return;
  }
  if (!_has_window()) return;
  const bool smooth = _smooth_wanted();
  if (smooth == _argb) return;
  _rebuild_window(smooth);
  if (!_shown) return;
  _draw();
  _force_topmost();
}

// Tk hands no XFixes selection events to the program, so the compositing selection's owner is looked at while
// the bar shows.
void FloatingMiniBar::_watch_compositor() {
  timers_.cancel(compositor_timer_);
  compositor_timer_ = timers_.after(kCompositorCheckMs, [this] {
    compositor_timer_ = 0;
    if (!_shown) return;
    _follow_compositor();
    _watch_compositor();
  });
}

void FloatingMiniBar::_create_window() {
  _destroy_window();
  if (!_smooth_wanted() || !_create_argb_window()) _win.ensure(M::_TCLR);
  _bind_canvas();
  ui_->call({"update", "idletasks"});
  const auto main = _window_rect(kMainWindow);
  const Point wanted = main ? Point{main->left, main->top} : Point{100, 100};
  const int side = 2 * M::_R + 2;
  const Point corner = kept_on({wanted.x, wanted.y, side, side},
                               monitor_at(platform::monitors(ui_->x_display()), wanted));
  ui_->call({"wm", "geometry", window_path(), position(corner.x, corner.y)});
  model_.reset();
  _shown = true;
  _draw();
  _force_topmost();
  if (_first_show) _show_first_hint();
}

// Press and drag use screen coordinates (%X, %Y), because the window moves under the pointer
// during a drag and its own coordinates would shift along. Hover and release need the position
// inside the window (%x, %y) to find the circle.
void FloatingMiniBar::_bind_canvas() {
  const std::string& c = _surface();
  ui_->call({"bind", c, "<Enter>", cmd_enter_});
  ui_->call({"bind", c, "<Leave>", cmd_leave_});
  ui_->call({"bind", c, "<Motion>", Arg{cmd_move_, "%x", "%y"}});
  ui_->call({"bind", c, "<ButtonPress-1>", Arg{cmd_press_, "%X", "%Y"}});
  ui_->call({"bind", c, "<B1-Motion>", Arg{cmd_motion_, "%X", "%Y"}});
  ui_->call({"bind", c, "<ButtonRelease-1>", Arg{cmd_release_, "%x", "%y"}});
  ui_->call({"bind", c, "<ButtonPress-3>", cmd_right_});
}

void FloatingMiniBar::hide() {
  _shown = false;
  timers_.cancel(compositor_timer_);
  compositor_timer_ = 0;
  if (!window_path().empty()) ui_->eval({"wm", "withdraw", window_path()});
}

void FloatingMiniBar::destroy() {
  timers_.cancel_all();
  anim_timer_ = gap_timer_ = hint_timer_ = compositor_timer_ = 0;
  _destroy_window();
  ui_->eval({"image", "delete", _photo});
  _destroy_hints();
  _shown = false;
}

// The argument is not needed: _draw asks the host for the state itself.
void FloatingMiniBar::update_toggle_state(bool /*enabled*/) { _draw(); }

void FloatingMiniBar::_restore_full() {
  _destroy_hints();
  hide();
  ui_->eval({"wm", "deiconify", kMainWindow});
  ui_->eval({"wm", "attributes", kMainWindow, "-topmost", 1});
  if (on_restore_full_) on_restore_full_();
}

// ---- drawing ----

const cv::Mat* FloatingMiniBar::_load_logo() {
  // Once loaded the picture is not replaced, so the returned pointer stays valid as long as the
  // bar does. A null result means the frame is rendered without the logo.
  if (_logo_cache) return &*_logo_cache;
  // Beside the executable first, then in the resource folder shipped with it; looked for again until one loads.
  for (const auto& dir : {platform::executable_dir(), platform::resource_dir()}) {
    std::error_code ec;
    // The overload with an error code reports an unreadable folder as "not there" instead of
    // throwing.
    if (!std::filesystem::exists(dir / kLogoFile, ec)) continue;
    if (auto logo = platform::read_rgba_image_file(dir / kLogoFile, nullptr)) {
      _logo_cache = std::move(*logo);
      return &*_logo_cache;
    }
  }
  return nullptr;
}

void FloatingMiniBar::_draw() {
  if (window_path().empty() || !_shown) return;
  // Redrawing runs the event loop, whose pointer events may ask for another frame: it follows this one.
  if (_drawing) {
    _redraw_pending = true;
    return;
  }
  _drawing = true;
  do {
    _redraw_pending = false;
    const auto frame = M::frame(model_.progress(), app_.enabled(), model_.hover());
    // Only the 32-bit window can take clicks through the lens while showing the desktop in it.
    const cv::Mat rgba = render_mini_bar_frame(frame, frame.logo ? _load_logo() : nullptr, _argb);
    const std::vector<Rect> input = M::input_region(frame);
    if (_argb) _update_layered_window(rgba, input);
    else _draw_transparentcolor(rgba, input);
  } while (_redraw_pending && !window_path().empty() && _shown);
  _drawing = false;
}

void FloatingMiniBar::_draw_transparentcolor(const cv::Mat& rgba, const std::vector<Rect>& input) {
  const cv::Mat rgb = flatten_onto_key(rgba);
  const int offsets[4] = {0, 1, 2, 0};
  if (!ui_->put_photo(_photo, rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), 3, offsets)) return;
  const std::string size = std::to_string(rgb.cols) + "x" + std::to_string(rgb.rows);
  _win.redraw([&] {
    ui_->call({_win.canvas(), "delete", "all"});
    ui_->call({_win.canvas(), "configure", "-width", rgb.cols, "-height", rgb.rows});
    ui_->call({_win.canvas(), "create", "image", 0, 0, "-anchor", "nw", "-image", _photo});
    ui_->call({"wm", "geometry", _win.path(), size});
  });
  platform::set_input_region(_win.native(), input);
}

void FloatingMiniBar::_update_layered_window(const cv::Mat& rgba, const std::vector<Rect>& input) {
  argb_frame_ = premultiplied_bgra(rgba);
  ui_->call({"wm", "geometry", argb_path_, std::to_string(rgba.cols) + "x" + std::to_string(rgba.rows)});
  ui_->call({"wm", "deiconify", argb_path_});
  ui_->call({"update", "idletasks"});
  const platform::NativeWindow native{ui_->x_display(), ui_->x_window(argb_path_)};
  if (platform::shape_argb_window(native, argb_frame_, input) && platform::put_argb_pixels(native, argb_frame_))
    return;
  // The colour key from now on, in a new window where this one stood.
  std::cout << "[极简模式] 逐像素透明绘制失败，改用透明色" << std::endl;
  _argb_failed = true;
  _rebuild_window(false);
  _redraw_pending = true;  // the drawing loop draws this frame again, keyed
}

// ---- animation ----

void FloatingMiniBar::_animate_expand(int step) {
  // The timer that led here has fired, so its number is forgotten. Step 0 is drawn at once and
  // each later step follows _ANIM_DELAY after the one before, until the model reports no more.
  anim_timer_ = 0;
  const bool more = model_.expand_step(step);
  _draw();
  if (more) anim_timer_ = timers_.after(M::_ANIM_DELAY, [this, step] { _animate_expand(step + 1); });
}

void FloatingMiniBar::_animate_collapse(int step) {
  anim_timer_ = 0;
  const bool more = model_.collapse_step(step);
  _draw();
  if (more) anim_timer_ = timers_.after(M::_ANIM_DELAY, [this, step] { _animate_collapse(step + 1); });
}

// ---- pointer ----

void FloatingMiniBar::_on_enter() {
  // The pointer is back on a visible part, so the window's own events take over from the polling.
  timers_.cancel(gap_timer_);
  gap_timer_ = 0;
  if (model_.on_enter()) _animate_expand(0);
}

void FloatingMiniBar::_on_leave() {
  if (model_.animating()) return;
  // The gap between the open circles and the corners beside them are see-through, so the pointer leaves the
  // window on its way from one circle to the other: the bar stays open until it leaves the bar's rectangle.
  if (model_.expanded() && _pointer_in_bar()) {
    if (model_.set_hover(std::nullopt)) _draw();
    _watch_gap();
    return;
  }
  if (model_.on_leave()) _animate_collapse(0);
}

// Polls every 50 ms while the pointer is in a see-through part. The window has already sent its
// Leave, so no further event would tell when the pointer moves out of the rectangle.
void FloatingMiniBar::_watch_gap() {
  timers_.cancel(gap_timer_);
  gap_timer_ = timers_.after(kGapWatchMs, [this] {
    gap_timer_ = 0;
    // The bar may have begun to move or closed since the timer was set; there is then nothing left
    // to watch.
    if (model_.animating() || !model_.expanded()) return;
    if (_pointer_in_bar()) {
      _watch_gap();
      return;
    }
    if (model_.on_leave()) _animate_collapse(0);
  });
}

// A failed query counts as "outside", so the bar closes rather than staying open on an unknown
// position.
bool FloatingMiniBar::_pointer_in_bar() {
  const auto rect = _window_rect(window_path());
  int px = 0, py = 0;
  const auto pointer = ui_->eval({"winfo", "pointerxy", window_path()});
  if (!rect || !pointer.ok || std::sscanf(pointer.value.c_str(), "%d %d", &px, &py) != 2) return false;
  return rect->contains({px, py});
}

std::optional<Rect> FloatingMiniBar::_window_rect(const std::string& path) {
  if (path.empty() || ui_->eval({"winfo", "exists", path}).value != "1") return std::nullopt;
  const auto x = ui_->eval({"winfo", "rootx", path}), y = ui_->eval({"winfo", "rooty", path});
  const auto w = ui_->eval({"winfo", "width", path}), h = ui_->eval({"winfo", "height", path});
  if (!x.ok || !y.ok || !w.ok || !h.ok) return std::nullopt;
  return Rect{to_int(x.value), to_int(y.value), to_int(w.value), to_int(h.value)};
}

void FloatingMiniBar::_on_mouse_move(int x, int y) {
  if (!model_.expanded()) return;
  const double w = to_int(ui_->eval({"winfo", "width", _surface()}).value);
  const double h = to_int(ui_->eval({"winfo", "height", _surface()}).value);
  // set_hover reports whether the side changed, so moving within one circle does not cause a frame
  // for each event.
  if (model_.set_hover(M::side_at(x, y, w, h))) _draw();
}

void FloatingMiniBar::_on_press(int screen_x, int screen_y) {
  _press_time = std::chrono::steady_clock::now();
  _press_x = screen_x;
  _press_y = screen_y;
  // The window's place at the press is the base for the whole drag.
  const auto rect = _window_rect(window_path());
  _drag_win_x = rect ? rect->left : 0;
  _drag_win_y = rect ? rect->top : 0;
  _is_dragging = false;
}

void FloatingMiniBar::_on_motion(int screen_x, int screen_y) {
  const int dx = screen_x - _press_x, dy = screen_y - _press_y;
  if (!_is_dragging && !M::is_drag(dx, dy)) return;
  // Once begun, the drag continues even if the pointer returns to where it was pressed, so the
  // release still counts as the end of a drag.
  _is_dragging = true;
  // Measured from the press, not from the last event, so errors cannot add up. With the window at
  // 200, a press at 210 and the pointer now at 250, the new left edge is 200 + 40 = 240.
  ui_->eval({"wm", "geometry", window_path(), position(_drag_win_x + dx, _drag_win_y + dy)});
}

void FloatingMiniBar::_on_release(int x, int y) {
  const bool dragging = _is_dragging;
  _is_dragging = false;
  // The steady clock keeps the measured time right when the system time is changed during the
  // press.
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - _press_time).count();
  const double w = to_int(ui_->eval({"winfo", "width", _surface()}).value);
  const double h = to_int(ui_->eval({"winfo", "height", _surface()}).value);
  // The model weighs drag, holding time, open state and side; this method only carries out the
  // answer.
  switch (M::release_action(dragging, held, model_.expanded(), M::side_at(x, y, w, h))) {
    case MiniBarAction::toggle:
      app_.toggle_enabled();
      // The frame depends on the host's switch state, so it is drawn again after the change.
      _draw();
      break;
    case MiniBarAction::screenshot:
      app_.start_screenshot_translation();
      break;
    case MiniBarAction::none:
      break;
  }
}

// ---- hint ----

void FloatingMiniBar::_show_first_hint() {
  _first_show = false;
  const auto bar = _window_rect(window_path());
  if (!bar) return;
  _destroy_hints();
  _hint_win = ".qv_mini_bar_hint";  // a child of the main window: the default visual, whatever the bar uses
  const std::string frame = _hint_win + ".f", label = frame + ".l";
  ui_->call({"toplevel", _hint_win, "-background", M::_TCLR});
  ui_->call({"wm", "withdraw", _hint_win});
  ui_->call({"wm", "overrideredirect", _hint_win, 1});
  ui_->call({"wm", "attributes", _hint_win, "-topmost", 1});
  ui_->call({"frame", frame, "-background", "#1e293b", "-padx", 14, "-pady", 8});
  ui_->call({"pack", frame});
  ui_->call({"label", label, "-text", kHintText, "-font", Arg{"Microsoft YaHei", 11}, "-foreground", "#e2e8f0",
             "-background", "#1e293b"});
  ui_->call({"pack", label});
  ui_->call({"update", "idletasks"});
  const int width = to_int(ui_->eval({"winfo", "reqwidth", _hint_win}).value);
  const int height = to_int(ui_->eval({"winfo", "reqheight", _hint_win}).value);
  const Rect at = M::hint_rect(*bar, width, height,
                               monitor_at(platform::monitors(ui_->x_display()), {bar->left, bar->top}));
  ui_->call({"wm", "geometry", _hint_win, position(at.left, at.top)});
  ui_->call({"wm", "deiconify", _hint_win});
  ui_->eval({"raise", _hint_win});
  hint_timer_ = timers_.after(kHintMs, [this] {
    hint_timer_ = 0;
    _destroy_hints();
  });
}

void FloatingMiniBar::_destroy_hints() {
  // A timer left from an earlier hint would otherwise remove a newer one too soon.
  timers_.cancel(hint_timer_);
  hint_timer_ = 0;
  if (_hint_win.empty()) return;
  ui_->eval({"destroy", _hint_win});
  _hint_win.clear();
}

}  // namespace qv
