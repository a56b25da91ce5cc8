#pragma once
// The UI side of hover translation: the result window, the stage indicator and the hover interaction layer, as
// the hover worker drives them, and the eager translation of each new layer.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/config.h"
#include "hover/hover_overlay.h"
#include "hover/hover_ports.h"
#include "hover/hover_state.h"
#include "hover/interact_layer.h"
#include "hover/shared_value.h"
#include "hover/stage_indicator.h"
#include "tk/interp.h"

namespace qv {

// The main window's status operations, run on the UI thread; each may be empty.
struct HoverPanel {
  std::function<void()> show_recognizing;
  std::function<void()> show_translate_idle;
  std::function<void(const std::string&)> update_stats;
};

class HoverView : public HoverDisplay {
 public:
  HoverView(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws, HoverState& state,
            const HoverTranslator& translator, HoverPanel panel);

  void post(std::function<void()> fn) override { tk_->post(std::move(fn)); }
  void show_indicator(const std::string& stage) override;
  void hide_indicator() override { indicator_.hide(); }
  void add_result_line(const OverlayLine& line, int screen_left, int screen_top) override;
  bool result_visible() const override { return overlay_.visible(); }
  bool result_shows(const ContentSignature& sig) const override;
  void remember_result(const ContentSignature& sig) override { overlay_._content_sig().store(sig); }
  void show_interact_layer(const std::vector<OverlayLine>& lines, int screen_left, int screen_top) override;
  void show_recognizing() override;
  void show_translate_idle() override;
  void update_stats(const std::string& stats) override;

  using Marks = std::vector<std::shared_ptr<InteractLayer>>;
  // Without a compositor the windows below repaint what a hidden window covered only when told to: a grab waits
  // this long after hiding.
  static constexpr std::chrono::milliseconds kRepaint{60};

  // UI thread. Hides the hover layer.
  void hide_layer();
  // Hides the result window, the hover layer and the indicator; true when one of them was on screen.
  bool hide_all();
  // Before a hover grab: every hover window and the range marks go for good (the new job's point lies outside
  // them all, or the mouse hook would have kept it). True when one was on screen: the windows below need a moment
  // to repaint before the grab.
  bool clear_for_grab(const Marks& range_marks);
  // Before a selection freezes the screen: the hover windows go for good, the range marks only until
  // `end_freeze`. True as above.
  bool begin_freeze(const Marks& range_marks);
  void end_freeze();

  // Any thread.
  std::shared_ptr<InteractLayer> interact_layer() const { return layer_.load(); }
  HoverOverlay& overlay() { return overlay_; }
  StageIndicator& indicator() { return indicator_; }

 private:
  std::shared_ptr<tk::Interp> tk_;
  Config& config_;
  platform::WindowSystem& ws_;
  HoverState& state_;
  const HoverTranslator& translator_;
  HoverPanel panel_;
  HoverOverlay overlay_;
  StageIndicator indicator_;
  // The grabber reads the screen over a connection of its own: Tk's unmaps must have reached the server first.
  void _flush();

  SharedValue<std::shared_ptr<InteractLayer>> layer_;
  Marks frozen_;
  tk::TimerSet timers_;
};

}  // namespace qv
