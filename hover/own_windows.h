#pragma once
// The program's own toplevel windows as the screen shows them, for the grabs that must hold none of them: hover
// paints their rectangles out of its image, a selection takes them off the screen until it closes.
#include <functional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "platform/image.h"
#include "platform/window_system.h"
#include "tk/interp.h"

namespace qv {

struct ShownToplevel {
  std::string path;
  Rect rect;  // on screen, a window manager's frame included
};

class OwnWindows {
 public:
  // True for a window (Tk path) a grab may keep.
  using Keep = std::function<bool(const std::string& path)>;

  OwnWindows(tk::Interp& tk, platform::WindowSystem& ws) : tk_(tk), ws_(ws) {}

  // UI thread. Every toplevel of the program mapped now, but those `keep` keeps.
  std::vector<ShownToplevel> shown(const Keep& keep = {}) const;
  // Takes those off the screen; true when there was one. Each comes back with `restore`.
  bool withdraw(const Keep& keep);
  // Brings back what `withdraw` took, where it was; those destroyed meanwhile are passed over.
  void restore();

 private:
  tk::Interp& tk_;
  platform::WindowSystem& ws_;
  std::vector<std::string> withdrawn_;
};

// Paints the screen rectangles out of an RGB image grabbed at `origin` in one flat colour (the image's mean), so
// nothing of them is read.
void blank_rects(Image& rgb, Point origin, const std::vector<Rect>& rects);

}  // namespace qv
