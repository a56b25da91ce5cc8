#pragma once
// The stage indicator without its window: stage colours, placement beside the pointer, the spinner and dots frames
// with their fade towards the colour key, and the show / animate / fade / hide state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geometry.h"

namespace qv {

class StageIndicatorModel {
 public:
  static constexpr int MAX_DOTS = 8;
  static constexpr int RADIUS = 9;
  static constexpr double DOT_R = 2.8;
  static constexpr int SIZE = 26;
  static constexpr int ANIM_MS = 100;
  static constexpr int FADE_STEPS = 6;
  static constexpr int FADE_MS = 80;
  static constexpr const char* kKeyColor = "#010101";

  struct Dot {
    double cx = 0;
    double cy = 0;
    double r = 0;
    std::string color;
  };

  // What the window must do after `show`.
  enum class ShowAction {
    hide,     // mode "silent"
    redraw,   // same stage, window kept: move it and redraw; the running timer goes on
    animate,  // new window, then the animation
    fade,     // new window, then the fade-out
  };

  // "#RRGGBB" of a stage; stages outside the table draw in "#999999".
  static std::string stage_color(std::string_view stage);
  // The colour blended towards the key colour (1, 1, 1) by factor f, as upper-case "#RRGGBB".
  static std::string blend(std::string_view color, double f);
  // Window position for the pointer: right of it, or left of it near the screen's right edge; never above y = 2.
  static Point place(int mouse_x, int mouse_y, int screen_width);

  ShowAction show(const std::string& stage, std::string_view indicator_mode, bool has_window, int mouse_x,
                  int mouse_y);
  void hide();
  // One animation period: false when the animation must stop because a fade began.
  bool animation_tick();
  void start_fade();
  // One fade step: true when the fade has reached nothing and the indicator hides.
  bool fade_tick();
  // The dots of the current frame; `indicator_mode` "dots" draws three bobbing dots, any other the spinner.
  std::vector<Dot> frame(std::string_view indicator_mode) const;

  const std::optional<std::string>& stage() const { return _stage; }
  // The flag pump moves the mark along with the pointer while a job runs, not while it fades.
  bool follows_pointer() const { return _stage && *_stage != "done"; }
  void set_mouse(int x, int y) {
    _mouse_x = x;
    _mouse_y = y;
  }
  Point mouse() const { return {_mouse_x, _mouse_y}; }
  double angle() const { return _angle; }
  double fade_alpha() const { return _fade_alpha; }
  bool fading() const { return _fading; }

 private:
  std::optional<std::string> _stage;
  double _angle = 0;
  int _mouse_x = 0;
  int _mouse_y = 0;
  bool _fading = false;
  int _fade_step = 0;
  double _fade_alpha = 1.0;
};

}  // namespace qv
