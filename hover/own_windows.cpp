#include "hover/own_windows.h"

#include <sstream>

#include <opencv2/core.hpp>

namespace qv {

std::vector<ShownToplevel> OwnWindows::shown(const Keep& keep) const {
  std::vector<ShownToplevel> out;
  // Mapped toplevels only, nested ones included, bottom first.
  const auto order = tk_.eval({"wm", "stackorder", "."});
  if (!order.ok) return out;
  std::istringstream paths(order.value);
  for (std::string path; paths >> path;) {
    if (keep && keep(path)) continue;
    const Rect rect = ws_.screen_rect({tk_.x_display(), tk_.x_window(path)});
    if (rect.width > 0 && rect.height > 0) out.push_back({path, rect});
  }
  return out;
}

bool OwnWindows::withdraw(const Keep& keep) {
  const auto windows = shown(keep);
  for (const auto& w : windows) {
    tk_.eval({"wm", "withdraw", w.path});
    withdrawn_.push_back(w.path);
  }
  return !windows.empty();
}

void OwnWindows::restore() {
  for (const auto& path : withdrawn_)
    if (tk_.eval({"winfo", "exists", path}).value == "1") tk_.eval({"wm", "deiconify", path});
  withdrawn_.clear();
}

void blank_rects(Image& rgb, Point origin, const std::vector<Rect>& rects) {
  if (rgb.empty()) return;
  const cv::Scalar flat = cv::mean(rgb.mat());
  const Rect image{0, 0, rgb.width(), rgb.height()};
  for (const Rect& r : rects) {
    const auto part = intersection({r.left - origin.x, r.top - origin.y, r.width, r.height}, image);
    if (part) rgb.mat()(cv::Rect(part->left, part->top, part->width, part->height)).setTo(flat);
  }
}

}  // namespace qv
