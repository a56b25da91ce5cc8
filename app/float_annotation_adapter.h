#pragma once
// Joins the floats of screenshot translation to the annotation subsystem: each float's engine and the one shared
// toolbar, behind the interfaces the float speaks. It lives in the application so neither subsystem knows the other.
#include <map>
#include <memory>

#include "annotation/annotation_engine.h"
#include "annotation/annotation_host.h"
#include "annotation/shared_toolbar_state.h"
#include "screenshot/float_annotations.h"

namespace qv {

class FloatEngine;

class ToolbarAdapter : public AnnotationToolbar {
 public:
  ToolbarAdapter(std::shared_ptr<tk::Interp> tk, platform::WindowSystem& ws) : tk_(tk), state_(std::move(tk), ws) {}

  FloatAnnotations* owner() const override;
  bool window_exists() const override { return const_cast<SharedToolbarState&>(state_).toolbar_exists(); }
  void _switch_shared_engine(FloatAnnotations& engine) override;
  void _hide_toolbar() override { state_.hide(); }
  void withdraw() override { state_.withdraw(); }
  void reshow() override { state_.reshow(); }
  void set_penetrate_look(bool on) override { state_.set_penetrate_look(on); }
  std::optional<Rect> screen_rect() const override;

  SharedToolbarState& state() { return state_; }
  void add(AnnotationEngine* engine, FloatEngine* owner) { owners_[engine] = owner; }
  void remove(AnnotationEngine* engine) { owners_.erase(engine); }

 private:
  std::shared_ptr<tk::Interp> tk_;
  SharedToolbarState state_;
  // Neither pointer is owned. Keys are the addresses of engine_ members, so an entry holds only
  // while its FloatEngine stays alive and in place.
  std::map<AnnotationEngine*, FloatEngine*> owners_;
};

class FloatEngine final : public FloatAnnotations, public AnnotationHost {
 public:
  FloatEngine(std::shared_ptr<tk::Interp> tk, ToolbarAdapter& toolbar, FloatSite site);
  ~FloatEngine() override;

  // FloatAnnotations
  bool active() const override { return engine_.active(); }
  std::string active_tool() const override { return engine_.active_tool(); }
  bool text_input_active() const override { return engine_.text_input_active(); }
  void set_view_params(double zoom, int banner_h, int img_w, int img_h) override {
    engine_.set_view_params(zoom, banner_h, img_w, img_h);
  }
  void render_all() override { engine_.render_all(); }
  bool on_press(int x, int y) override { return engine_.on_press(x, y); }
  bool on_drag(int x, int y) override { return engine_.on_drag(x, y); }
  bool on_release(int x, int y) override { return engine_.on_release(x, y); }
  void activate() override { engine_.activate(); }
  void deactivate(bool hide_toolbar) override { engine_.deactivate(hide_toolbar); }
  void set_tool(const std::string& tool) override { engine_.set_tool(tool); }
  void _finalize_text_input() override { engine_._finalize_text_input(); }
  bool _on_text_key(const std::string& keysym, const std::string& chars) override {
    // The float's interface carries no modifier bits, so the state is passed as 0, meaning no Ctrl
    // or Alt.
    return engine_._on_text_key(keysym, chars, 0);
  }
  void undo() override { engine_.undo(); }
  void redo() override { engine_.redo(); }
  void clear_all() override { engine_.clear_all(); }
  std::optional<size_t> find_item_at(int x, int y) const override { return engine_.find_item_at(x, y); }
  std::optional<size_t> find_text_at(int x, int y) const override { return engine_.find_text_at(x, y); }
  // False for an index past the end of the item list, so a stale index is harmless here.
  bool item_is_text(size_t index) const override;
  void start_edit_text(size_t index) override { engine_.start_edit_text(index); }
  void _show_toolbar() override { engine_._show_toolbar(); }
  void _position_toolbar() override { engine_._position_toolbar(); }

  // AnnotationHost
  std::string float_window() override { return site_.window; }
  void translate() override { run(site_.on_translate); }
  void toggle_view() override { run(site_.on_toggle); }
  void recognize() override { run(site_.on_recognize); }
  void toggle_penetrate() override { run(site_.on_penetrate); }

  AnnotationEngine& engine() { return engine_; }

 private:
  // A callback the float left unset makes the request a no-op; calling an empty std::function
  // would throw.
  static void run(const std::function<void()>& fn) {
    if (fn) fn();
  }

  // Declaration order matters: engine_ is built from site_.canvas and the toolbar's state, so
  // site_ must come before it. Members are destroyed in reverse, which keeps site_ available while
  // the engine goes away.
  FloatSite site_;
  ToolbarAdapter& toolbar_;
  AnnotationEngine engine_;
};

// The binding the screenshot translator takes: one toolbar, and an engine made for every float.
AnnotationBinding make_annotation_binding(std::shared_ptr<tk::Interp> tk, std::shared_ptr<ToolbarAdapter> toolbar);

}  // namespace qv
