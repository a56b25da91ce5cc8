#include "app/float_annotation_adapter.h"

#include <cstdlib>

namespace qv {

// Null when the toolbar has no engine or that engine isn't in the map.
FloatAnnotations* ToolbarAdapter::owner() const {
  auto it = owners_.find(state_.shared_toolbar_engine());
  if (it == owners_.end()) return nullptr;
  return it->second;
}

std::optional<Rect> ToolbarAdapter::screen_rect() const {
  const std::string& win = state_.shared_toolbar_win();
  if (win.empty() || tk_->eval({"winfo", "ismapped", win}).value != "1") return std::nullopt;
  auto number = [&](const char* what) { return std::atoi(tk_->eval({"winfo", what, win}).value.c_str()); };
  return Rect{number("rootx"), number("rooty"), number("width"), number("height")};
}

// The unchecked downcast requires that the argument really is a FloatEngine.
void ToolbarAdapter::_switch_shared_engine(FloatAnnotations& engine) {
  state_._switch_shared_engine(&static_cast<FloatEngine&>(engine).engine());
}

FloatEngine::FloatEngine(std::shared_ptr<tk::Interp> tk, ToolbarAdapter& toolbar, FloatSite site)
    : site_(std::move(site)), toolbar_(toolbar), engine_(std::move(tk), site_.canvas, toolbar.state(), *this) {
  toolbar_.add(&engine_, this);
}

// Runs before engine_ is destroyed, so owner() can't return this object during the engine's
// teardown.
FloatEngine::~FloatEngine() { toolbar_.remove(&engine_); }

bool FloatEngine::item_is_text(size_t index) const {
  const auto& items = engine_.items();
  return index < items.size() && items[index].tool == "text";
}

AnnotationBinding make_annotation_binding(std::shared_ptr<tk::Interp> tk, std::shared_ptr<ToolbarAdapter> toolbar) {
  AnnotationBinding binding;
  binding.toolbar = toolbar;
  binding.make_engine = [tk, toolbar](const FloatSite& site) -> std::unique_ptr<FloatAnnotations> {
    return std::make_unique<FloatEngine>(tk, *toolbar, site);
  };
  return binding;
}

}  // namespace qv
