/*
 * Decides how the bar looks and reacts, without touching a window. The static functions are pure:
 * they turn progress, pointer offsets or a press time into a frame, a side or an action. The other
 * methods keep the animation state: a step call stores the progress a frame is drawn from, and its
 * result says whether another step must follow.
 */
#include "panel/mini_bar_model.h"

#include <cstdlib>

namespace qv {
namespace {

using M = MiniBarModel;

// 20 + 3 = 23, so the centres lie 46 apart and the circles' edges 6.
constexpr int kOffset = M::_R + M::_GAP / 2;                   // open: a centre's distance from the middle
constexpr int kCollapsed = 2 * M::_R + 2;                      // 42
constexpr int kOpenWidth = (2 * M::_R + M::_GAP / 2) * 2 + 2;  // 88

}  // namespace

MiniBarFrame MiniBarModel::frame(double progress, bool enabled, std::optional<MiniBarSide> hover) {
  // Step 0 of opening still gives the logo. Step 1 (0.125) already has the full width, with the
  // centres at 44 -/+ 2.875, and only the circles move from there.
  if (progress < 0.01) return {kCollapsed, kCollapsed, {}, true};
  const double mid = kOpenWidth / 2.0, cy = kCollapsed / 2.0;
  const bool over_left = hover == MiniBarSide::left, over_right = hover == MiniBarSide::right;
  const char* left = enabled ? (over_left ? _COLOR_START_ON_HOVER : _COLOR_START_ON)
                             : (over_left ? _COLOR_START_HOVER : _COLOR_START);
  const char* right = over_right ? _COLOR_SCREEN_HOVER : _COLOR_SCREEN;
  return {kOpenWidth,
          kCollapsed,
          {{mid - kOffset * progress, cy, _R, left, MiniBarIcon::toggle, enabled},
           {mid + kOffset * progress, cy, _R, right, MiniBarIcon::camera, false}},
          false};
}

std::optional<MiniBarSide> MiniBarModel::side_at(double x, double y, double w, double h) {
  // Measures against the fully open positions, whatever the animation's progress: x = 21 and 67 on
  // an 88 wide canvas.
  const double cy = h / 2, lx = w / 2 - kOffset, rx = w / 2 + kOffset, r2 = _R * _R;
  if ((x - lx) * (x - lx) + (y - cy) * (y - cy) <= r2) return MiniBarSide::left;
  if ((x - rx) * (x - rx) + (y - cy) * (y - cy) <= r2) return MiniBarSide::right;
  return std::nullopt;
}

bool MiniBarModel::is_drag(int dx, int dy) {
  // Each axis counts alone: (4, 4) is still a click, (5, 0) a drag.
  return std::abs(dx) >= _DRAG_THRESHOLD || std::abs(dy) >= _DRAG_THRESHOLD;
}

MiniBarAction MiniBarModel::release_action(bool dragging, double held_seconds, bool expanded,
                                           std::optional<MiniBarSide> side) {
  if (dragging || held_seconds >= kClickSeconds) return MiniBarAction::none;
  // Collapsed, or still opening: the bar is one switch wherever the click lands.
  if (!expanded || side == MiniBarSide::left) return MiniBarAction::toggle;
  // An open bar ignores a click between or beside the circles.
  return side == MiniBarSide::right ? MiniBarAction::screenshot : MiniBarAction::none;
}

bool MiniBarModel::on_leave() {
  // A leave during an animation is dropped, not remembered, so the caller has to ask again once it
  // has ended.
  if (_animating || (!_expanded && _expand_progress <= 0)) return false;
  _hover_side.reset();
  return true;
}

bool MiniBarModel::expand_step(int step) {
  // Steps 0 to 8 draw, and step 8 already reaches 1.0; the call with 9 only settles the flags and
  // ends the chain.
  if (step <= _ANIM_STEPS) {
    _animating = true;
    _expand_progress = static_cast<double>(step) / _ANIM_STEPS;
    return true;
  }
  _expand_progress = 1.0;
  _expanded = true;
  _animating = false;
  return false;
}

bool MiniBarModel::collapse_step(int step) {
  if (step <= _ANIM_STEPS) {
    _animating = true;
    _expand_progress = 1.0 - static_cast<double>(step) / _ANIM_STEPS;
    return true;
  }
  _expand_progress = 0.0;
  _expanded = false;
  _animating = false;
  _hover_side.reset();
  return false;
}

bool MiniBarModel::set_hover(std::optional<MiniBarSide> side) {
  if (side == _hover_side) return false;
  _hover_side = side;
  return true;
}

void MiniBarModel::reset() { *this = MiniBarModel(); }

}  // namespace qv
