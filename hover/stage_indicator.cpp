/*
 * Shows the model's dots in a small colour-keyed Tk window. The model picks the action and
 * computes each frame, while this side owns the window and the timer. A new stage gets a new
 * window and starts one of two loops, _animate or _fade_step, which re-arm themselves until the
 * window is gone or the model ends them.
 */
#include "hover/stage_indicator.h"

namespace qv {

using Model = StageIndicatorModel;

StageIndicator::StageIndicator(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws)
    : tk_(std::move(tk)), config_(config), window_(*tk_, ws, "qv_stage"), timers_(*tk_) {}

void StageIndicator::show(const std::string& stage, int mouse_x, int mouse_y) {
  const auto action = model_.show(stage, config_.get(cfg::INDICATOR_MODE), window_.exists(), mouse_x, mouse_y);
  switch (action) {
    case Model::ShowAction::hide:
      hide();
      return;
    case Model::ShowAction::redraw:
      _place();
      _draw();
      return;
    case Model::ShowAction::animate:
    case Model::ShowAction::fade:
      // The old loop's pending tick goes first; left alone it would find the new window and run
      // beside the new loop.
      timers_.cancel(_anim_id);
      window_.destroy();
      window_.ensure(Model::kKeyColor);
      tk_->call({window_.canvas(), "configure", "-width", Model::SIZE, "-height", Model::SIZE});
      _place();
      _draw();
      window_.force_topmost();
      if (action == Model::ShowAction::fade) {
        // Resets the step count before the first step, which draws at 5/6 strength at once rather
        // than after a delay.
        model_.start_fade();
        _fade_step();
      } else {
        _anim_id = timers_.after(Model::ANIM_MS, [this] { _animate(); });
      }
      return;
  }
}

void StageIndicator::hide() {
  timers_.cancel(_anim_id);
  window_.destroy();
  model_.hide();
}

void StageIndicator::_update_position(int mouse_x, int mouse_y) {
  model_.set_mouse(mouse_x, mouse_y);
  _place();
}

void StageIndicator::_place() {
  if (!window_.exists()) return;
  const Point m = model_.mouse();
  const Point p = Model::place(m.x, m.y, tk_screen_width(*tk_, 1920));
  tk_->eval({"wm", "geometry", window_.path(),
             tk::geometry(Model::SIZE, Model::SIZE, p.x, p.y)});
}

void StageIndicator::_draw() {
  const std::string& c = window_.canvas();
  const auto dots = model_.frame(config_.get(cfg::INDICATOR_MODE));
  window_.redraw([&] {
    tk_->eval({c, "delete", "all"});
    for (const auto& d : dots)
      tk_->eval({c, "create", "oval", d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r, "-fill", d.color, "-outline",
                 ""});
  });
}

void StageIndicator::_animate() {
  // The window is tested first, so the angle does not advance for a mark that is gone. Returning
  // without a new timer is what ends the loop.
  if (!window_.exists() || !model_.animation_tick()) return;
  _draw();
  _anim_id = timers_.after(Model::ANIM_MS, [this] { _animate(); });
}

void StageIndicator::_fade_step() {
  if (!window_.exists()) return;
  const bool gone = model_.fade_tick();
  _draw();
  if (gone) {
    // Also clears the model's stage, so a later "done" starts a fresh window and fade.
    hide();
    return;
  }
  _anim_id = timers_.after(Model::FADE_MS, [this] { _fade_step(); });
}

}  // namespace qv
