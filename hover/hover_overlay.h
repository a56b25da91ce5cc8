#pragma once
// The result window of hover translation: one borderless, topmost window on the colour key holding the
// translated lines beside, above or over their English lines.
#include <memory>
#include <string>

#include "settings/config.h"
#include "hover/hover_overlay_model.h"
#include "hover/tk_window.h"

namespace qv {

class HoverOverlay {
 public:
  HoverOverlay(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws);

  // UI thread: adds the translation of a line whose box is relative to a capture at (screen_left, screen_top).
  void add_line(const std::string& text, int rel_left, int rel_top, int rel_right, int rel_bottom, int screen_left,
                int screen_top);
  void hide();

  // Read by the mouse hook and the hover worker on their threads.
  bool visible() const { return model_.visible; }
  SharedValue<std::optional<ContentSignature>>& _content_sig() { return model_._content_sig; }
  std::optional<ContentSignature> content_sig() const { return model_._content_sig.load(); }
  const HoverOverlayModel& model() const { return model_; }
  const std::string& window_path() const { return window_.path(); }

 private:
  void _render();
  // The lines of one job arrive as a run of posted calls: after the first, they are drawn together once the run is
  // through, instead of one full redraw per line.
  void _render_soon();
  tk::Arg font() const;

  std::shared_ptr<tk::Interp> tk_;
  Config& config_;
  HoverOverlayModel model_;
  KeyedWindow window_;
  tk::TimerSet timers_;
  std::optional<tk::TimerId> _pending_render;
};

}  // namespace qv
