#pragma once
// The seam between a float and the annotation subsystem: what a float asks of its annotation engine and of the
// one toolbar all floats share. Without a binding, floats have no engine and the annotation commands do nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/geometry.h"

namespace qv {

// One float's annotation engine. UI thread only; canvas points are canvas pixels of the float.
class FloatAnnotations {
 public:
  virtual ~FloatAnnotations() = default;

  virtual bool active() const = 0;
  virtual std::string active_tool() const = 0;
  virtual bool text_input_active() const = 0;

  // The view mapping of the float's current drawing, then the annotations drawn over it.
  virtual void set_view_params(double zoom, int banner_h, int img_w, int img_h) = 0;
  virtual void render_all() = 0;

  // Left button on the canvas while the engine is active; true when the engine took the event.
  virtual bool on_press(int x, int y) = 0;
  virtual bool on_drag(int x, int y) = 0;
  virtual bool on_release(int x, int y) = 0;

  virtual void activate() = 0;
  virtual void deactivate(bool hide_toolbar) = 0;
  virtual void set_tool(const std::string& tool) = 0;
  virtual void _finalize_text_input() = 0;
  // A key on the float while a text input is open (Tk's %K keysym and %A character); true when the input took it.
  virtual bool _on_text_key(const std::string& keysym, const std::string& chars) = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual void clear_all() = 0;

  virtual std::optional<size_t> find_item_at(int x, int y) const = 0;
  virtual std::optional<size_t> find_text_at(int x, int y) const = 0;
  virtual bool item_is_text(size_t index) const = 0;
  virtual void start_edit_text(size_t index) = 0;

  // Shows the shared toolbar for this engine (taking it over, or building it) and places it under its float.
  virtual void _show_toolbar() = 0;
  virtual void _position_toolbar() = 0;
};

// The one annotation toolbar of the process and its owner.
class AnnotationToolbar {
 public:
  virtual ~AnnotationToolbar() = default;
  virtual FloatAnnotations* owner() const = 0;
  virtual bool window_exists() const = 0;
  // Makes `engine` the owner; the old owner leaves annotation mode and the new one takes over its tool and mode.
  virtual void _switch_shared_engine(FloatAnnotations& engine) = 0;
  // Destroys the toolbar and forgets its owner and fixed position.
  virtual void _hide_toolbar() = 0;
  // Takes the toolbar off the screen while a float moves, and brings it back.
  virtual void withdraw() = 0;
  virtual void reshow() = 0;
  // The click-through button's look: orange while the current float lets clicks through.
  virtual void set_penetrate_look(bool click_through) = 0;
  // Where the toolbar is on the screen while it is shown.
  virtual std::optional<Rect> screen_rect() const = 0;
};

// What an engine gets of its float when it is made.
struct FloatSite {
  std::string window;  // the float's toplevel: text input takes the keyboard focus here
  std::string canvas;
  std::function<void()> on_translate;
  std::function<void()> on_toggle;
  std::function<void()> on_recognize;
  std::function<void()> on_penetrate;
};

struct AnnotationBinding {
  std::shared_ptr<AnnotationToolbar> toolbar;
  std::function<std::unique_ptr<FloatAnnotations>(const FloatSite&)> make_engine;
  explicit operator bool() const { return toolbar && make_engine; }
};

}  // namespace qv
