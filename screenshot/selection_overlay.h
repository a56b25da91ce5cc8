#pragma once
// The selection overlay: the whole screen frozen into one image and shown dimmed in a full-screen window, where
// the user drags a region (shown undimmed with its size) or clicks the window under the pointer (highlighted with
// its title and size). On release the rectangle is cut out of the frozen image and handed on. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "common/geometry.h"
#include "platform/image.h"
#include "platform/monitors.h"
#include "platform/window_system.h"
#include "screenshot/selection_geometry.h"
#include "screenshot/window_picking.h"
#include "tk/interp.h"

namespace qv {

class SelectionOverlay {
 public:
  // A region chosen in the open selection: its crop of the frozen screen and its top-left screen corner.
  using RegionFn = std::function<void(const Image& region, int left, int top, bool range_mark)>;

  SelectionOverlay(std::shared_ptr<tk::Interp> tk, platform::WindowSystem& ws, RegionFn on_region,
                   std::function<void()> on_closed);
  ~SelectionOverlay();
  SelectionOverlay(const SelectionOverlay&) = delete;
  SelectionOverlay& operator=(const SelectionOverlay&) = delete;

  // Grabs the screen and opens the overlay; an open one is replaced. `range_mark` lasts for this selection.
  void start(bool range_mark = false);
  // Ends the selection without handing anything on.
  void _cancel();
  bool is_open() const { return !sel_win.empty(); }
  bool range_mark_mode() const { return _range_mark_mode; }

  // The overlay window and canvas paths, empty while no selection is open.
  std::string sel_win;
  std::string sel_canvas;

  void _on_press(int x, int y);
  void _on_drag(int x, int y);
  void _on_release(int x, int y);
  void _on_motion(int x, int y);
  std::optional<WindowHit> _find_window_at_point(int x, int y);
  std::set<unsigned long> _get_exclude_hwnds();

 private:
  void _open_window();
  void _close_selection();
  void _destroy_window();
  void _delete_drag_items();
  void _draw_highlight(const WindowHit& hit);
  void _close_and_hand_on(const std::optional<Rect>& canvas_rect, bool picked_window);
  void _hand_on(const Rect& canvas_rect, bool picked_window);
  std::string _title_of(unsigned long handle);

  std::shared_ptr<tk::Interp> _tk;
  platform::WindowSystem& _ws;
  RegionFn _on_region;
  std::function<void()> _on_closed;
  tk::CommandSet _commands;

  Image screenshot;  // the frozen virtual screen, RGB
  Point _origin;     // the virtual screen's top-left corner: canvas (0, 0)
  int screen_w = 0;
  int screen_h = 0;
  bool _range_mark_mode = false;
  Point _start;
  bool _is_dragging = false;
  std::string _crop_item, _frame_item, _label_item;
  std::optional<WindowHit> _highlighted_win;
  std::optional<Point> _win_detect_cache_pos;
  std::vector<platform::WindowInfo> _last_windows;
  std::vector<platform::Monitor> _monitors;  // as the selection opened
};

}  // namespace qv
