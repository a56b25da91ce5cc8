/*
 * Computes the stage mark's state, place and frames, with no window or timer of its own. show
 * resets any fade and picks the action; the caller then ticks the animation or the fade once per
 * period and asks for a frame, which reads the angle and strength the ticks left behind.
 */
#include "hover/stage_indicator_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qv {
namespace {

constexpr double kStep = std::numbers::pi / 4;
constexpr double kCentre = StageIndicatorModel::SIZE / 2;

int hex_channel(std::string_view color, size_t at) {
  int v = 0;
  for (char c : color.substr(at, 2)) {
    // Setting bit 0x20 lowers a letter, so 'F' and 'f' both give 15. The input must be hex digits,
    // as nothing here checks it.
    v = v * 16 + (c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

}  // namespace

std::string StageIndicatorModel::stage_color(std::string_view stage) {
  if (stage == "ocr") return "#2196F3";
  if (stage == "translate") return "#FF69B4";
  if (stage == "done") return "#4CAF50";
  return "#999999";
}

std::string StageIndicatorModel::blend(std::string_view color, double f) {
  char out[8];
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    // The offset skips the '#'. At f = 0.5 "#2196F3" becomes "#114B7A" (red 33 gives 17); at f = 0
    // the result is "#010101", the same as kKeyColor.
    const double v = hex_channel(color, 1 + 2 * i) * f + 1 * (1 - f);
    rgb[i] = std::clamp(int(v), 0, 255);
  }
  std::snprintf(out, sizeof out, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return out;
}

Point StageIndicatorModel::place(int mouse_x, int mouse_y, int screen_width) {
  Point p{mouse_x + 16, mouse_y - SIZE / 2};
  // On a screen 1920 wide, pointer x 1880 gives 1896, whose right edge 1922 passes 1915, so the
  // mark moves left to 1848.
  if (p.x + SIZE > screen_width - 5) p.x = mouse_x - SIZE - 6;
  p.y = std::max(p.y, 2);
  return p;
}

StageIndicatorModel::ShowAction StageIndicatorModel::show(const std::string& stage, std::string_view indicator_mode,
                                                          bool has_window, int mouse_x, int mouse_y) {
  if (indicator_mode == "silent") {
    hide();
    return ShowAction::hide;
  }
  _fading = false;
  _fade_alpha = 1.0;
  set_mouse(mouse_x, mouse_y);
  if (_stage == stage && has_window) return ShowAction::redraw;
  _stage = stage;
  _angle = 0;
  return stage == "done" ? ShowAction::fade : ShowAction::animate;
}

void StageIndicatorModel::hide() {
  _stage.reset();
  _fading = false;
  _fade_alpha = 1.0;
}

bool StageIndicatorModel::animation_tick() {
  if (_fading) return false;
  _angle += kStep;
  return true;
}

void StageIndicatorModel::start_fade() {
  _fading = true;
  _fade_step = 0;
  _fade_alpha = 1.0;
}

bool StageIndicatorModel::fade_tick() {
  ++_fade_step;
  // Strength falls by a sixth per step, and the sixth step makes it exactly 0.
  _fade_alpha = std::max(0.0, 1.0 - double(_fade_step) / FADE_STEPS);
  return _fade_alpha <= 0;
}

std::vector<StageIndicatorModel::Dot> StageIndicatorModel::frame(std::string_view indicator_mode) const {
  std::vector<Dot> dots;
  if (!_stage) return dots;
  const std::string color = stage_color(*_stage);
  if (indicator_mode == "dots") {
    const std::string c = blend(color, _fade_alpha);
    dots.push_back({kCentre - 6, kCentre, 2.0, c});
    // The angle grows by pi/4 per tick, so the sine runs 0, 1, 0, -1 and the middle dot bobs 2
    // pixels either way.
    dots.push_back({kCentre, kCentre + 2.0 * std::sin(2 * _angle), 2.0, c});
    dots.push_back({kCentre + 6, kCentre, 2.0, c});
    return dots;
  }
  for (int i = 0; i < MAX_DOTS; ++i) {
    // Eight dots pi/4 apart fill the circle and a tick turns it by one place, so the positions
    // stay and only the brightness moves round, from 1 at dot 0 down to 0.3875 at dot 7 before any
    // fade.
    const double a = _angle + i * kStep;
    const double f = (1 - 0.7 * i / MAX_DOTS) * _fade_alpha;
    dots.push_back({kCentre + RADIUS * std::cos(a), kCentre + RADIUS * std::sin(a), DOT_R, blend(color, f)});
  }
  return dots;
}

}  // namespace qv
