#pragma once
// Turns the mouse hook's pointer moves into hover requests: throttle, counted moves, protection of a fresh result,
// cancellation, the settle timer with its cooldown, and the hand-over of moves to visible layers.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/config.h"
#include "hover/hover_state.h"
#include "hover/one_shot_timer.h"

namespace qv {

// What the hook thread may read of an interaction or range-mark layer, and the calls it hands to the UI thread.
class HookLayer {
 public:
  virtual ~HookLayer() = default;
  virtual bool visible() const = 0;
  virtual bool is_in_area(int x, int y) const = 0;
  // Post the layer's on_mouse_move / hide to the UI thread; both do nothing on a layer hidden meanwhile.
  virtual void post_mouse_move(int x, int y) = 0;
  virtual void post_hide() = 0;
};

// The application side the trigger talks to; every call returns at once.
class HoverTriggerHost {
 public:
  virtual ~HoverTriggerHost() = default;
  // Sets one of the UI flags "update_overlays", "hide_overlay", "hide_interact".
  virtual void set_ui_flag(std::string_view flag) = 0;
  // The result window's published visible flag.
  virtual bool overlay_visible() const = 0;
  virtual std::shared_ptr<HookLayer> interact_layer() const = 0;
  virtual std::vector<std::shared_ptr<HookLayer>> range_mark_layers() const = 0;
  // A window of this program lies under the screen point (settings window, mini bar, tip, popup, dialog, float).
  virtual bool over_own_window(int x, int y) const = 0;
  // A rest may follow: recognition can get ready while the settle timer runs. Returns at once.
  virtual void prepare_recognition() = 0;
};

// The timer must stop (its destructor waits for a running shot) before the trigger goes away.
class HoverTrigger {
 public:
  using Clock = std::function<double()>;  // steady seconds

  HoverTrigger(const Config& config, HoverState& state, HoverTriggerHost& host, OneShotTimer& timer,
               Clock clock = default_clock());
  HoverTrigger(const HoverTrigger&) = delete;
  HoverTrigger& operator=(const HoverTrigger&) = delete;

  // The mouse hook's callback, on the hook thread.
  void _on_mouse_move(int x, int y);
  // A wheel notch on the hook thread: hides the shown results and counts as a move to the point, so the rest
  // that follows reads the scrolled text, even where the last request was made.
  void _on_wheel(int x, int y);
  // The main window's rectangle (both edges included; false when none is published), or any other window of the
  // program under the point.
  bool _mouse_in_app_window(int x, int y) const;
  // End of a hover job: queues the waiting counted position when hover translation is on, no selection is open,
  // the cooldown has passed and the point is outside the program's windows. The last request's point is queued
  // again only when `retry_last` (its job showed nothing): otherwise it was just served and its results now cover
  // the box; within the cooldown it is armed on the settle timer for the rest of it. The position is taken
  // whenever it is looked at.
  bool requeue_pending(bool retry_last = false);
  // Cancels the pending settle timer for good (shut-down).
  void stop();

  static constexpr double kMoveInterval = 0.05;
  static Clock default_clock();

 private:
  void _on_settle(int x, int y, std::uint64_t generation);
  void _arm_settle(double seconds, Point p);  // caller holds _settle_lock
  // A counted move: the job under way and the queue are dropped and the settle timer starts again at the point.
  void _restart_settle(int x, int y);
  bool _counts(int x, int y) const;

  const Config& _config;
  HoverState& _state;
  HoverTriggerHost& _host;
  OneShotTimer& _timer;
  Clock _clock;
  std::optional<double> _last_move_process;  // hook thread only
  mutable std::mutex _settle_lock;
  // Tags each armed shot; a shot whose tag is no longer current was superseded and does nothing.
  std::uint64_t _settle_generation = 0;
  bool _stopped = false;
};

}  // namespace qv
