#pragma once
// Test support: looking at the X server from outside the program (windows by name, pixels of the root).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

class XProbe {
 public:
  XProbe();
  ~XProbe();
  bool ok() const { return display_ != nullptr; }
  // Viewable or not, every window whose WM_NAME or _NET_WM_NAME equals `name`.
  std::vector<WindowInfo> find_by_name(const std::string& name);
  // Waits until a viewable window with that name exists.
  std::optional<WindowInfo> wait_for_window(const std::string& name, int timeout_ms);
  // Pixels of a screen rectangle, packed 0xRRGGBB.
  std::vector<uint32_t> grab(int x, int y, int w, int h);
  // Asks a top-level window to close, as a window manager's close button does.
  void send_delete(unsigned long window);
  bool has_property(unsigned long window, const std::string& atom);
  // The names of the mapped windows directly under the root (the top-level windows when no manager reparents them).
  std::vector<std::string> mapped_top_level_names();
  // WM_CLASS as (instance, class); empty strings when unset.
  std::pair<std::string, std::string> wm_class(unsigned long window);
  // The root's shown children, bottom of the stacking order first, and the one that holds a window.
  std::vector<unsigned long> stacking();
  unsigned long top_level_of(unsigned long window);
  // Pixels within `tolerance` of `rgb` on every channel.
  static int count_near(const std::vector<uint32_t>& pixels, uint32_t rgb, int tolerance);
  static int count_colour(const std::vector<uint32_t>& pixels, uint32_t rgb);

 private:
  void* display_ = nullptr;
};

}  // namespace qv::test
