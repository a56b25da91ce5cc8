#pragma once
// Hover state shared by the mouse hook, the settle timer, the hover worker and the UI thread.
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/blocking_queue.h"
#include "common/geometry.h"
#include "hover/shared_value.h"

namespace qv {

// A moment on the steady clock (seconds) before any other: "no request yet" passes every cooldown.
inline constexpr double kNever = -std::numeric_limits<double>::infinity();

// The last hover request: its point and its time are always replaced together.
struct TriggerRecord {
  int x = -9999;
  int y = -9999;
  double time = kNever;
};

struct HoverState {
  std::atomic<bool> enabled{false};
  std::atomic<int> mouse_x{0};
  std::atomic<int> mouse_y{0};
  SharedValue<TriggerRecord> last_trigger;
  SharedValue<std::optional<Point>> _pending_position;
  std::atomic<double> _overlay_protect_until{kNever};
  std::atomic<bool> _translate_cancel{false};
  // A selection overlay (screenshot or range mark) is open: hover neither arms, queues nor serves requests.
  std::atomic<bool> selection_open{false};
  BlockingQueue<Point> translate_queue;
  // The main window's screen rectangle as the UI thread last placed it; none when it is gone.
  SharedValue<std::optional<Rect>> main_window;

  // Sets the cancel event and retires every result of the current job still on its way to the screen.
  void cancel_job() {
    _translate_cancel = true;
    retire_results();
  }
  void retire_results() { ++_results_epoch; }
  // Switching off: the running job finishes on its own, but shows nothing.
  void switch_off() {
    enabled = false;
    ++_switch_offs;
    retire_results();
  }
  std::uint64_t switch_offs() const { return _switch_offs; }
  // Taken when a job starts; each posted display step checks it is still current before it draws.
  std::uint64_t job_ticket() const { return _results_epoch; }
  bool job_current(std::uint64_t ticket) const { return enabled && _results_epoch == ticket; }

 private:
  std::atomic<std::uint64_t> _results_epoch{0};
  std::atomic<std::uint64_t> _switch_offs{0};
};

}  // namespace qv
