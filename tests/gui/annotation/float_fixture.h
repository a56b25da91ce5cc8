#pragma once
// Floats of screenshot translation joined to their real annotation engines and the one toolbar, in-process on
// Xvfb, with what the X server says of their places and stacking.
#include <algorithm>

#include "app/float_annotation_adapter.h"
#include "screenshot_fixture.h"

namespace qv {

inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

class FloatToolbar : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    toolbar_ = std::make_shared<ToolbarAdapter>(tk_, *ws_);
    make_translator(make_annotation_binding(tk_, toolbar_));
    toolbar_->state().set_covers([this] { return shot_->cover_windows(); });
  }
  void TearDown() override {
    ScreenshotTest::TearDown();
    toolbar_.reset();
  }

  FloatContext& open(Rect r) {
    shot_->_show_and_translate(solid(r.width, r.height, {230, 230, 230}), r.left, r.top);
    pump(150);
    return *shot_->float_contexts().back();
  }
  static AnnotationEngine& engine(FloatContext& f) { return static_cast<FloatEngine&>(*f.engine).engine(); }
  std::string toolbar() { return toolbar_->state().shared_toolbar_win(); }

  // Where the X server has a window of ours.
  std::optional<Rect> on_screen(const std::string& path) {
    for (const auto& w : probe_.find_by_name(path.substr(1)))
      if (w.viewable) return Rect{w.x, w.y, w.width, w.height};
    return std::nullopt;
  }
  Point toolbar_at() {
    const auto r = on_screen(toolbar());
    return r ? Point{r->left, r->top} : Point{-1, -1};
  }
  // One window of ours lies above another on the screen.
  bool above(const std::string& upper, const std::string& lower) {
    const auto order = probe_.stacking();
    auto index = [&](const std::string& path) {
      const unsigned long top = probe_.top_level_of(tk_->x_window(path));
      return std::find(order.begin(), order.end(), top) - order.begin();
    };
    return index(upper) > index(lower) && index(upper) < static_cast<long>(order.size());
  }
  void click_at(Point p, int button = 1) {
    move(p.x, p.y);
    xdo({"click", std::to_string(button)});
    pump(100);
  }

  std::shared_ptr<ToolbarAdapter> toolbar_;
};

}  // namespace qv
