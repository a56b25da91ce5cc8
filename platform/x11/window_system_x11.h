#pragma once
// Window-system facilities on X11: XShape regions on Tk's wrapper window, a Composite redirect while the
// colour key is recomputed, EWMH properties for stacking, opacity and the window list.
#include <X11/Xlib.h>

#include <map>
#include <mutex>

#include "platform/window_system.h"

namespace qv::platform {

class WindowSystemX11 final : public WindowSystem {
 public:
  bool update_colour_key(NativeWindow w, const std::string& key_colour,
                         const std::function<void()>& redraw) override;
  bool set_click_through(NativeWindow w, bool on) override;
  void raise_window(NativeWindow w) override;
  std::vector<unsigned long> stack_order(void* display) override;
  Rect screen_rect(NativeWindow w) override;
  unsigned long screen_toplevel(NativeWindow w) override;
  void restack(NativeWindow w, unsigned long sibling, bool above) override;
  void force_topmost(NativeWindow w) override;
  bool set_opacity(NativeWindow w, double alpha) override;
  std::vector<WindowInfo> window_list(void* display) override;
  unsigned long toplevel_id(NativeWindow w) override;
  void take_focus(NativeWindow w) override;
  bool focus_in_other_client(void* display) override;
  FrameExtents frame_extents(NativeWindow w) override;
  bool ctrl_down(void* display) override;
  bool owns_window_at(void* display, int x, int y) override;
  ~WindowSystemX11() override;
  void sync(void* display) override;

 private:
  // What the server offers, asked once per display connection.
  struct Extensions {
    bool composite = false;
    bool input_shape = false;
  };

  const Extensions& _extensions(Display* display);
  bool _begin_offscreen(Display* display, Window top);
  bool _shape_to_content(Display* display, Window top, const std::string& key_colour);

  std::map<Display*, Extensions> _known;
  std::mutex _probe_lock;
  Display* _probe = nullptr;  // the connection of owns_window_at
};

}  // namespace qv::platform
