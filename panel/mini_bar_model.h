#pragma once
// The floating mini bar without its window: geometry of the collapsed and open bar, colours, which circle the
// pointer is over, what a release does, and the open / close animation state.
#include <optional>
#include <string>
#include <vector>

#include "common/geometry.h"

namespace qv {

enum class MiniBarSide { left, right };
enum class MiniBarIcon { toggle, camera };
enum class MiniBarAction { none, toggle, screenshot };

struct MiniBarCircle {
  double cx = 0;
  double cy = 0;
  double r = 0;
  std::string colour;  // "#rrggbb"
  MiniBarIcon icon = MiniBarIcon::toggle;
  bool on = false;  // the toggle icon's state: a stop square when on, a play triangle when off
};

// One frame: the window size and what is drawn in it. `logo` frames show the logo (or its drawn stand-in).
struct MiniBarFrame {
  int width = 0;
  int height = 0;
  std::vector<MiniBarCircle> circles;
  bool logo = false;
};

class MiniBarModel {
 public:
  static constexpr int _R = 20;
  static constexpr int _GAP = 6;
  static constexpr int _ANIM_STEPS = 8;
  static constexpr int _ANIM_DELAY = 18;
  static constexpr int _DRAG_THRESHOLD = 5;
  static constexpr int _AA_SCALE = 3;
  static constexpr double kClickSeconds = 0.5;
  static constexpr const char* _COLOR_START = "#6366f1";
  static constexpr const char* _COLOR_START_HOVER = "#4338ca";
  static constexpr const char* _COLOR_START_ON = "#22c55e";
  static constexpr const char* _COLOR_START_ON_HOVER = "#16a34a";
  static constexpr const char* _COLOR_SCREEN = "#8b5cf6";
  static constexpr const char* _COLOR_SCREEN_HOVER = "#6d28d9";
  static constexpr const char* _COLOR_ICON = "#f8fafc";
  static constexpr const char* _TCLR = "#010101";

  // The frame for `progress` (0 collapsed .. 1 open); `enabled` colours the open bar's switch.
  static MiniBarFrame frame(double progress, bool enabled, std::optional<MiniBarSide> hover);
  // The circles a frame shows: its own, or for a logo frame the one the logo fills.
  static std::vector<MiniBarCircle> discs(const MiniBarFrame& frame);
  // Where the frame takes the pointer: the discs' pixels (those whose centre lies inside a disc), as runs one
  // pixel high, top row first. Holes drawn through a circle take the pointer too.
  static std::vector<Rect> input_region(const MiniBarFrame& frame);
  // Where the first-show hint of w x h goes: centred under the collapsed circle of `bar`, 8 px below it, or as
  // far above it when the monitor has no room below; moved onto the monitor when it leaves it.
  static Rect hint_rect(const Rect& bar, int w, int h, const Rect& monitor);
  // Which circle of an open canvas of w x h the point (x, y) lies in.
  static std::optional<MiniBarSide> side_at(double x, double y, double w, double h);
  static bool is_drag(int dx, int dy);
  static MiniBarAction release_action(bool dragging, double held_seconds, bool expanded,
                                      std::optional<MiniBarSide> side);

  // Pointer crossings: true when the open (enter) or close (leave) animation must start.
  bool on_enter() const { return !_animating && !_expanded; }
  bool on_leave();
  // One animation step (started with 0); true when another step follows after _ANIM_DELAY.
  bool expand_step(int step);
  bool collapse_step(int step);
  // The pointer's circle while open; true when it changed, so the bar must redraw.
  bool set_hover(std::optional<MiniBarSide> side);
  void reset();

  bool expanded() const { return _expanded; }
  bool animating() const { return _animating; }
  double progress() const { return _expand_progress; }
  std::optional<MiniBarSide> hover() const { return _hover_side; }

 private:
  bool _expanded = false;
  bool _animating = false;
  double _expand_progress = 0.0;
  std::optional<MiniBarSide> _hover_side;
};

}  // namespace qv
