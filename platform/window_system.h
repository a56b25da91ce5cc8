#pragma once
// What the overlays need of the window system beyond Tk: a colour key, click-through, stacking, opacity, the
// list of top-level windows for window picking, and the live state of the Ctrl keys.
// Everything here runs on the UI thread, on Tk's own display connection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"

namespace qv::platform {

// A Tk toplevel: Tk's display connection (Tk_Display) and the window id that `winfo id` returns.
struct NativeWindow {
  void* display = nullptr;
  unsigned long window = 0;
};

// How far a frame reaches out beyond the window it holds, on each side.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// One top-level window of the desktop.
struct WindowInfo {
  unsigned long id = 0;      // the top-level client window; for a Tk toplevel this is toplevel_id()
  std::string window_class;  // class part of WM_CLASS
  std::string title;         // _NET_WM_NAME, else WM_NAME, in UTF-8
  std::string type;          // _NET_WM_WINDOW_TYPE without its prefix, lower case ("normal", "dock", ...), or empty
  Rect rect;                 // on screen, including the frame the window manager reports
  bool viewable = false;     // mapped and shown
  bool iconic = false;       // minimised or hidden by the window manager
  bool maximized = false;    // maximised both ways
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Colour key: only the window's pixels that differ from `key_colour` (a Tk colour such as "#010101") show.
  // `redraw` changes the content and ends with Tk's `update`; while it runs the window draws off screen, so the
  // key colour never reaches the screen. Use it for the first show too: with the toplevel still withdrawn after
  // `update idletasks`, let `redraw` deiconify it. False, with one console line, when the shape could not be
  // set; a window that is not shown after `redraw` is left fully transparent.
  virtual bool update_colour_key(NativeWindow w, const std::string& key_colour,
                                 const std::function<void()>& redraw) = 0;
  // Click-through: pointer input passes to whatever lies below; false restores normal input.
  virtual bool set_click_through(NativeWindow w, bool on) = 0;
  // Raises the window above its siblings (override-redirect windows have no working -topmost).
  virtual void raise_window(NativeWindow w) = 0;
  // The screen's top-level windows (the root's children, shown or not), bottom of the stacking order first. One
  // round trip, so a loop may ask often.
  virtual std::vector<unsigned long> stack_order(void* display) = 0;
  // The root's child that holds the window: a window manager's frame, else Tk's wrapper; 0 when unknown.
  virtual unsigned long screen_toplevel(NativeWindow w) = 0;
  // Where the window's screen top-level (its frame under a window manager) lies on screen; empty when unknown.
  virtual Rect screen_rect(NativeWindow w) = 0;
  // Puts the window's screen top-level directly above or below `sibling` (another screen top-level), without
  // asking a window manager: meant for the program's override-redirect windows. Failures are ignored.
  virtual void restack(NativeWindow w, unsigned long sibling, bool above) = 0;
  // Pins the window on top as a tool window without moving, sizing or activating it; failures are ignored.
  virtual void force_topmost(NativeWindow w) = 0;
  // Opacity 0..1 through _NET_WM_WINDOW_OPACITY (shown by a compositing manager); 1 removes the property.
  virtual bool set_opacity(NativeWindow w, double alpha) = 0;
  // Top-level windows, top of the stacking order first.
  virtual std::vector<WindowInfo> window_list(void* display) = 0;
  // The id under which the toplevel appears in window_list (Tk's wrapper window), 0 when unknown.
  virtual unsigned long toplevel_id(NativeWindow w) = 0;
  // Gives the window the keyboard focus (Tk never moves the X focus to an override-redirect window itself);
  // failures are ignored.
  virtual void take_focus(NativeWindow w) = 0;
  // The keyboard focus lies in a window of another connection: another application has it. False while no
  // window or the root has it, and while one of the connection's own windows does.
  virtual bool focus_in_other_client(void* display) = 0;
  // The window manager's frame around the toplevel (_NET_FRAME_EXTENTS); all 0 without a frame.
  virtual FrameExtents frame_extents(NativeWindow w) = 0;
  // A Ctrl key is held down now.
  virtual bool ctrl_down(void* display) = 0;
  // The window the pointer would meet at the screen point (input shapes count, so click-through windows are
  // passed) belongs to the connection `display`, or lies inside one of its windows. Unlike the rest, safe on any
  // thread: it asks over a connection of its own.
  virtual bool owns_window_at(void* display, int x, int y) = 0;
  // Waits until the server has handled every request sent on the connection so far.
  virtual void sync(void* display) = 0;
};

std::unique_ptr<WindowSystem> make_window_system();

}  // namespace qv::platform
