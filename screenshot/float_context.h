#pragma once
// One open float: a borderless, topmost window that pins a captured region where it was captured, its canvas and
// annotation engine, and everything it shows. The window is drawn from this state alone. UI thread only.
#include <memory>
#include <string>

#include "common/geometry.h"
#include "platform/image.h"
#include "platform/window_system.h"
#include "screenshot/float_annotations.h"
#include "screenshot/float_display.h"
#include "tk/interp.h"

namespace qv {

class FloatContext {
 public:
  // Creates the window (w × h of the region at its screen origin) and its canvas; the caller draws it.
  FloatContext(tk::Interp& tk, platform::WindowSystem& ws, const Image& region_img, Point origin);
  ~FloatContext();  // destroys the window and its photo
  FloatContext(const FloatContext&) = delete;
  FloatContext& operator=(const FloatContext&) = delete;

  const std::string win;
  const std::string canvas;
  std::unique_ptr<FloatAnnotations> engine;
  // The window's top-left corner on the screen: where a drag leaves it and where a redraw places it.
  Point offset;
  // A private copy of the region as captured: what is drawn, saved, copied, translated and recognised.
  const Image original_img;
  FloatDisplay display;

  bool exists() const;
  // Draws the region at the zoom with the shown overlays and the annotations, and sizes the window to it.
  void render();
  void move_to(Point p);
  // Opacity through the toolkit (normal windows) or the window system (click-through windows).
  void apply_alpha();
  // Lets pointer input through (true) or takes it again; opacity follows.
  void set_click_through(bool enable);
  bool input_passes() const { return _input_passes; }
  platform::NativeWindow native() const;
  // Gives the float the keyboard: Tk's focus and the X input focus, which Tk never moves to it by itself.
  void take_focus();
  // The float's bindings and timers end with it. A float closed from its own binding is freed only after that
  // binding has returned.
  tk::TimerSet& timers() { return _timers; }
  tk::CommandSet& commands() { return _commands; }
  void destroy_window();
  bool poll_running = false;

 private:
  int _text_height(const std::string& text, int size);
  void _draw_image(int nw, int nh);

  tk::Interp& _tk;
  platform::WindowSystem& _ws;
  const std::string _photo;
  bool _input_passes = false;
  CanvasBox _drawn;         // the part of the zoomed region the photo holds
  std::string _image_item;  // the canvas item that shows it
  tk::TimerSet _timers;
  tk::CommandSet _commands;
};

}  // namespace qv
