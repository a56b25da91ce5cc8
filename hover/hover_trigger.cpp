#include "hover/hover_trigger.h"

#include <cstdlib>

#include "common/clock.h"

namespace qv {

HoverTrigger::HoverTrigger(const Config& config, HoverState& state, HoverTriggerHost& host, OneShotTimer& timer,
                           Clock clock)
    : _config(config), _state(state), _host(host), _timer(timer), _clock(std::move(clock)) {}

HoverTrigger::Clock HoverTrigger::default_clock() { return [] { return steady_seconds(); }; }

void HoverTrigger::_on_mouse_move(int x, int y) {
  _state.mouse_x = x;
  _state.mouse_y = y;
  // The selection overlay covers the screen: the layers below it neither follow nor hide, nothing is armed.
  if (_state.selection_open) return;
  const double now = _clock();
  if (_last_move_process && now - *_last_move_process < kMoveInterval) return;
  _last_move_process = now;

  // Range-mark layers answer the pointer whether hover translation is on or off.
  const auto marks = _host.range_mark_layers();
  bool taken = false;
  for (const auto& layer : marks) {
    if (layer->visible() && layer->is_in_area(x, y)) {
      layer->post_mouse_move(x, y);
      taken = true;
    }
  }
  if (taken) return;
  for (const auto& layer : marks) {
    if (layer->visible()) layer->post_hide();
  }

  const auto layer = _host.interact_layer();
  if (!_state.enabled) {
    if (layer && layer->visible()) _host.set_ui_flag("hide_interact");
    return;
  }
  _host.set_ui_flag("update_overlays");
  if (layer && layer->visible()) {
    if (layer->is_in_area(x, y)) {
      layer->post_mouse_move(x, y);
      return;
    }
    layer->post_hide();
  }
  if (!_counts(x, y)) return;

  const bool overlay_visible = _host.overlay_visible();
  if (overlay_visible && now < _state._overlay_protect_until) return;
  if (overlay_visible) {
    _host.set_ui_flag("hide_overlay");
    if (layer) layer->post_hide();
  }
  _restart_settle(x, y);
}

void HoverTrigger::_on_wheel(int x, int y) {
  _state.mouse_x = x;
  _state.mouse_y = y;
  if (_state.selection_open || !_state.enabled || _mouse_in_app_window(x, y)) return;
  // The text below has scrolled: what is shown stands beside other lines now, protected or not.
  if (const auto layer = _host.interact_layer(); layer && layer->visible()) layer->post_hide();
  if (_host.overlay_visible()) _host.set_ui_flag("hide_overlay");
  _restart_settle(x, y);
}

void HoverTrigger::_restart_settle(int x, int y) {
  _state.cancel_job();
  // Emptying the queue and re-arming under one lock: a settle shot either queued before (and is emptied here) or
  // sees that it was superseded.
  std::lock_guard lock(_settle_lock);
  _state.translate_queue.clear();
  _arm_settle(_config.get(cfg::SETTLE_TIME), {x, y});
  _state._pending_position.store(Point{x, y});
  _host.prepare_recognition();
}

bool HoverTrigger::_counts(int x, int y) const {
  const TriggerRecord last = _state.last_trigger.load();
  const long threshold = _config.get(cfg::MOVE_THRESHOLD);
  // One axis is enough, but it must exceed the threshold: with 10 and a last request at (100,
  // 100), (110, 110) does not count and (111, 100) does.
  return std::labs(long(x) - last.x) > threshold || std::labs(long(y) - last.y) > threshold;
}

void HoverTrigger::_arm_settle(double seconds, Point p) {
  if (_stopped) return;
  const std::uint64_t generation = ++_settle_generation;
  _timer.arm(seconds, [this, p, generation] { _on_settle(p.x, p.y, generation); });
}

void HoverTrigger::_on_settle(int x, int y, std::uint64_t generation) {
  if (!_state.enabled || _state.selection_open) return;
  if (_mouse_in_app_window(x, y)) return;
  {
    std::lock_guard lock(_settle_lock);
    if (generation != _settle_generation) return;
    const double now = _clock();
    const double since = now - _state.last_trigger.load().time;
    const double cooldown = _config.get(cfg::COOLDOWN);
    if (since < cooldown) {
      _arm_settle(cooldown - since, {x, y});
      return;
    }
    _state.last_trigger.store({x, y, now});
    _state.translate_queue.put({x, y});
  }
}

bool HoverTrigger::_mouse_in_app_window(int x, int y) const {
  const auto rect = _state.main_window.load();
  if (rect && x >= rect->left && x <= rect->right() && y >= rect->top && y <= rect->bottom()) return true;
  return _host.over_own_window(x, y);
}

bool HoverTrigger::requeue_pending(bool retry_last) {
  if (!_state.enabled || _state.selection_open) return false;
  const auto point = _state._pending_position.exchange(std::nullopt);
  if (!point || _mouse_in_app_window(point->x, point->y)) return false;
  std::lock_guard lock(_settle_lock);
  const double now = _clock();
  const TriggerRecord last = _state.last_trigger.load();
  if (!retry_last && point->x == last.x && point->y == last.y) return false;
  const double wait = _config.get(cfg::COOLDOWN) - (now - last.time);
  if (wait > 0) {
    // The job's own point was taken by its settle shot, which has fired: nothing else would serve it again. Any
    // other point still has a shot of its own armed by its move.
    if (retry_last && point->x == last.x && point->y == last.y) _arm_settle(wait, *point);
    return false;
  }
  _state.last_trigger.store({point->x, point->y, now});
  _state.translate_queue.put(*point);
  return true;
}

void HoverTrigger::stop() {
  std::lock_guard lock(_settle_lock);
  _stopped = true;
  // A shot waiting for the lock now finds its tag outdated and queues nothing, even if the timer
  // can no longer stop it.
  ++_settle_generation;
  _timer.cancel();
}

}  // namespace qv
