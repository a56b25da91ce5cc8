#pragma once
// The floating mini bar of minimal mode: a round button on the desktop that opens into a switch and a screenshot
// button when the pointer enters it, can be dragged anywhere, and brings the main window back on a right click.
// Drawn with per-pixel alpha in a 32-bit window while a compositing manager runs, else on the colour key, where
// the window shows only the bar's own pixels.
#include <opencv2/core.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/geometry.h"
#include "hover/tk_window.h"
#include "panel/mini_bar_model.h"
#include "panel/panel_host.h"
#include "platform/window_system.h"
#include "tk/interp.h"

namespace qv {

class FloatingMiniBar {
 public:
  static constexpr const char* kHintText = "已进入极简模式，右键退出";
  static constexpr int kHintMs = 5000;

  // `on_restore_full` runs once the main window is back after a right click: minimal mode is over.
  FloatingMiniBar(std::shared_ptr<tk::Interp> ui, PanelHost& app, platform::WindowSystem& ws,
                  std::function<void()> on_restore_full);
  ~FloatingMiniBar();
  FloatingMiniBar(const FloatingMiniBar&) = delete;
  FloatingMiniBar& operator=(const FloatingMiniBar&) = delete;

  // Shows the bar, creating its window at the main window's corner on first use.
  void show();
  // Withdraws the window and keeps it for a later show.
  void hide();
  void destroy();
  // Redraws after hover translation was switched; the drawing reads the application's state.
  void update_toggle_state(bool enabled);
  // Leaves minimal mode: the bar goes, the main window comes back.
  void _restore_full();

  const std::string& window_path() const { return _argb ? argb_path_ : _win.path(); }
  // Drawing with per-pixel alpha (not through the colour key).
  bool per_pixel_alpha() const { return _argb; }
  const std::string& hint_path() const { return _hint_win; }
  const MiniBarModel& model() const { return model_; }

 private:
  void _create_window();
  // The drawing path the display allows now: per-pixel alpha while a compositing manager runs.
  bool _smooth_wanted();
  // Makes the bar's window anew on the path given, where the old one stood.
  void _rebuild_window(bool smooth);
  // Moves to the path the display allows now, when it changed; checked again and again while shown.
  void _follow_compositor();
  void _watch_compositor();
  bool _create_argb_window();
  void _destroy_window();
  bool _has_window();
  const std::string& _surface() const { return _argb ? argb_path_ : _win.canvas(); }
  void _force_topmost();
  void _update_layered_window(const cv::Mat& rgba, const std::vector<Rect>& input);
  void _bind_canvas();
  void _show_first_hint();
  void _destroy_hints();
  const cv::Mat* _load_logo();
  void _draw();
  void _draw_transparentcolor(const cv::Mat& rgba, const std::vector<Rect>& input);
  void _animate_expand(int step);
  void _animate_collapse(int step);
  void _watch_gap();
  bool _pointer_in_bar();
  std::optional<Rect> _window_rect(const std::string& path);

  void _on_enter();
  void _on_leave();
  void _on_mouse_move(int x, int y);
  void _on_press(int screen_x, int screen_y);
  void _on_motion(int screen_x, int screen_y);
  void _on_release(int x, int y);

  std::shared_ptr<tk::Interp> ui_;
  PanelHost& app_;
  std::function<void()> on_restore_full_;
  platform::WindowSystem& ws_;
  KeyedWindow _win;
  bool _argb = false;          // the per-pixel path is in use for the current window
  bool _argb_failed = false;   // it failed once: the colour key for the rest of the bar's life
  std::string argb_path_;
  cv::Mat argb_frame_;         // the last premultiplied frame, painted again on every expose
  tk::CommandSet commands_;
  tk::TimerSet timers_;
  MiniBarModel model_;
  std::string _photo;
  std::optional<cv::Mat> _logo_cache;
  bool _shown = false;
  bool _drawing = false, _redraw_pending = false;

  std::chrono::steady_clock::time_point _press_time;
  int _press_x = 0, _press_y = 0, _drag_win_x = 0, _drag_win_y = 0;
  bool _is_dragging = false;

  bool _first_show = true;
  std::string _hint_win;
  tk::TimerId anim_timer_ = 0, gap_timer_ = 0, hint_timer_ = 0, compositor_timer_ = 0;

  // The canvas bindings, made once and bound to every window the bar creates.
  std::string cmd_enter_, cmd_leave_, cmd_move_, cmd_press_, cmd_motion_, cmd_release_, cmd_right_;
};

}  // namespace qv
