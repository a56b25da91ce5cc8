#pragma once
// One-shot requests from any thread to the UI thread, taken out by the UI thread's pump with one test-and-clear.
#include <atomic>
#include <cstdint>

namespace qv {

enum class UiFlag : std::uint32_t {
  update_overlays = 1u << 0,
  hide_overlay = 1u << 1,
  hide_interact = 1u << 2,
  show_recognizing = 1u << 3,
};

class UiFlags {
 public:
  void set(UiFlag f) { bits_.fetch_or(static_cast<std::uint32_t>(f)); }
  // Clears the flag and says whether it was set; a flag set twice before a take is acted on once.
  bool take(UiFlag f) {
    const auto bit = static_cast<std::uint32_t>(f);
    return (bits_.fetch_and(~bit) & bit) != 0;
  }
  bool empty() const { return bits_.load() == 0; }

 private:
  std::atomic<std::uint32_t> bits_{0};
};

}  // namespace qv
