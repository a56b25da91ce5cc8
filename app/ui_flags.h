#pragma once
// One-shot requests from any thread to the UI thread, taken out by the UI thread's pump in one step.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace qv {

// In the order the pump acts on them.
enum class UiFlag : std::uint32_t {
  update_overlays = 1u << 0,
  hide_overlay = 1u << 1,
  hide_interact = 1u << 2,
};

class UiFlags {
 public:
  void set(UiFlag f) { bits_.fetch_or(static_cast<std::uint32_t>(f)); }
  // By the name other components use; unknown names set nothing.
  void set(std::string_view name) {
    if (name == "update_overlays") set(UiFlag::update_overlays);
    else if (name == "hide_overlay") set(UiFlag::hide_overlay);
    else if (name == "hide_interact") set(UiFlag::hide_interact);
  }

  // Clears every flag and hands each one that was set to `act`, in the order above; a flag set twice since the
  // last drain is acted on once, and one set while `act` runs waits for the next drain.
  template <class Act>
  void drain(Act&& act) {
    const std::uint32_t taken = bits_.exchange(0);
    for (auto f : {UiFlag::update_overlays, UiFlag::hide_overlay, UiFlag::hide_interact})
      if (taken & static_cast<std::uint32_t>(f)) act(f);
  }

 private:
  std::atomic<std::uint32_t> bits_{0};
};

}  // namespace qv
