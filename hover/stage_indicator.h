#pragma once
// The small animated mark beside the pointer that tells which stage a hover job is in.
#include <memory>
#include <string>

#include "settings/config.h"
#include "hover/stage_indicator_model.h"
#include "hover/tk_window.h"

namespace qv {

class StageIndicator {
 public:
  StageIndicator(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws);

  // UI thread.
  void show(const std::string& stage, int mouse_x, int mouse_y);
  void hide();
  void _update_position(int mouse_x, int mouse_y);
  const StageIndicatorModel& model() const { return model_; }
  const std::string& window_path() const { return window_.path(); }

 private:
  void _draw();
  void _place();
  void _animate();
  void _fade_step();

  std::shared_ptr<tk::Interp> tk_;
  Config& config_;
  StageIndicatorModel model_;
  KeyedWindow window_;
  tk::TimerSet timers_;
  tk::TimerId _anim_id = 0;
};

}  // namespace qv
