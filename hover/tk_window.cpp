#include "hover/tk_window.h"

#include <cstdio>
#include <cstdlib>

#include "platform/monitors.h"

namespace qv {
namespace {

int next_window_number() {
  // One counter serves every prefix and is not locked, so windows must be created from one thread.
  static int n = 0;
  return ++n;
}

}  // namespace

KeyedWindow::KeyedWindow(tk::Interp& tk, platform::WindowSystem& ws, std::string prefix)
    : tk_(tk), ws_(ws), prefix_(std::move(prefix)) {}

KeyedWindow::~KeyedWindow() { destroy(); }

void KeyedWindow::ensure(const std::string& key_colour) {
  if (exists() && tk_.eval({"winfo", "exists", path_}).value == "1") return;
  path_ = "." + prefix_ + std::to_string(next_window_number());
  canvas_ = path_ + ".c";
  key_ = key_colour;
  tk_.call({"toplevel", path_, "-background", key_, "-borderwidth", 0, "-highlightthickness", 0});
  tk_.call({"wm", "withdraw", path_});
  tk_.call({"wm", "overrideredirect", path_, 1});
  // Compositors that go by the window type draw no shadow round a tooltip: the window is far larger than its text.
  tk_.call({"wm", "attributes", path_, "-type", "tooltip"});
  tk_.call({"wm", "attributes", path_, "-topmost", 1});
  tk_.call({"canvas", canvas_, "-background", key_, "-highlightthickness", 0, "-borderwidth", 0});
  tk_.call({"pack", canvas_, "-fill", "both", "-expand", 1});
  tk_.call({"update", "idletasks"});
}

void KeyedWindow::destroy() {
  if (!exists()) return;
  tk_.eval({"destroy", path_});
  path_.clear();
  canvas_.clear();
  // Without this reset the next window would take the withdrawn branch in redraw and not be
  // mapped.
  withdrawn_ = false;
}

void KeyedWindow::withdraw() {
  if (!exists() || withdrawn_) return;
  tk_.eval({"wm", "withdraw", path_});
  withdrawn_ = true;
}

void KeyedWindow::restore() {
  if (!withdrawn_) return;
  // Cleared before redraw, which would otherwise only run the empty callback. The canvas kept its
  // items, so nothing needs drawing again.
  withdrawn_ = false;
  redraw([] {});
}

platform::NativeWindow KeyedWindow::native() { return {tk_.x_display(), tk_.x_window(path_)}; }

void KeyedWindow::redraw(const std::function<void()>& draw) {
  if (!exists()) return;
  if (withdrawn_) {
    draw();  // shaped when it comes back
    return;
  }
  tk::Interp::DeferScope quiet(tk_);
  ws_.update_colour_key(native(), key_, [&] {
    draw();
    tk_.call({"wm", "deiconify", path_});
    // Handles pending Tk events, so the drawing is carried out before this callback returns.
    tk_.call({"update"});
  });
}

void KeyedWindow::set_click_through() {
  if (exists()) ws_.set_click_through(native(), true);
}

void KeyedWindow::force_topmost() {
  if (exists()) ws_.force_topmost(native());
}

std::optional<ItemSize> KeyedWindow::measure(const std::string& text, const tk::Arg& font, int wrap_width) {
  const auto id = tk_.eval(
      {canvas_, "create", "text", 0, 0, "-anchor", "nw", "-text", text, "-font", font, "-width", wrap_width});
  if (!id.ok) return std::nullopt;
  const auto bbox = tk_.eval({canvas_, "bbox", id.value});
  tk_.eval({canvas_, "delete", id.value});
  int x1, y1, x2, y2;
  if (!bbox.ok || std::sscanf(bbox.value.c_str(), "%d %d %d %d", &x1, &y1, &x2, &y2) != 4) return std::nullopt;
  return ItemSize{x2 - x1, y2 - y1};
}

std::vector<Rect> work_areas(tk::Interp& tk) {
  std::vector<Rect> areas;
  for (const auto& m : platform::monitors(tk.x_display())) areas.push_back(m.usable());
  return areas;
}

int tk_screen_width(tk::Interp& tk, int fallback) {
  const auto r = tk.eval({"winfo", "screenwidth", "."});
  // A failed query or a reply that is not a number ends as 0 and so as the fallback.
  const int v = r.ok ? std::atoi(r.value.c_str()) : 0;
  return v > 0 ? v : fallback;
}

}  // namespace qv
