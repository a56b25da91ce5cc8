/*
 * Puts the output of hover jobs on screen: the result window, the stage indicator and an
 * interaction layer whose lines are translated in the background soon after it appears. The
 * current layer sits in a slot that is swapped as a whole, so whoever takes a layer out also hides
 * it. Before a screen grab these windows and the visible range marks are hidden and the change is
 * flushed to the screen. A freeze suspends the marks instead and keeps them in a list until it
 * ends.
 */
#include "hover/hover_view.h"

#include "hover/eager_translation.h"
#include "translation/clean_display.h"

namespace qv {

HoverView::HoverView(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws, HoverState& state,
                     const HoverTranslator& translator, HoverPanel panel)
    : tk_(tk),
      config_(config),
      ws_(ws),
      state_(state),
      translator_(translator),
      panel_(std::move(panel)),
      overlay_(tk, config, ws),
      indicator_(tk, config, ws),
      timers_(*tk) {}

void HoverView::show_indicator(const std::string& stage) { indicator_.show(stage, state_.mouse_x, state_.mouse_y); }

void HoverView::add_result_line(const OverlayLine& line, int screen_left, int screen_top) {
  overlay_.add_line(line.display_text, line.left, line.top, line.right, line.bottom, screen_left, screen_top);
}

bool HoverView::result_shows(const ContentSignature& sig) const {
  return overlay_.visible() && overlay_.content_sig() == sig;
}

void HoverView::show_recognizing() {
  // The panel's callbacks are optional, and calling an empty std::function would throw.
  if (panel_.show_recognizing) panel_.show_recognizing();
}

void HoverView::show_translate_idle() {
  if (panel_.show_translate_idle) panel_.show_translate_idle();
}

void HoverView::update_stats(const std::string& stats) {
  if (panel_.update_stats) panel_.update_stats(stats);
}

void HoverView::show_interact_layer(const std::vector<OverlayLine>& lines, int screen_left, int screen_top) {
  const std::string mode = config_.get(cfg::RANGE_INTERACT_MODE);
  // Any other mode shows no new layer and leaves the current one in place.
  if (mode != "highlight" && mode != "dot") return;
  auto layer =
      std::make_shared<InteractLayer>(mode == "dot" ? LayerKind::dot : LayerKind::highlight, tk_, config_, ws_);
  if (auto old = layer_.exchange(layer)) old->hide();
  layer->show(interact_lines(lines), screen_left, screen_top);
  const auto truncated = truncated_indices(lines);
  // The timers hold the layer by shared pointer, so it still exists when they fire even if another
  // layer has replaced it.
  if (!truncated.empty()) timers_.after(50, [layer, truncated] { layer->mark_truncated(truncated); });
  timers_.after(100, [this, layer] {
    start_eager_translation(
        layer, layer->model().line_texts(),
        hover_layer_translation(
            [this](const std::vector<std::string>& texts, const BatchProgress& progress) {
              return translator_.translate_batch(texts, progress);
            },
            [](const std::string& t) { return _clean_display(t); }, state_._translate_cancel));
  });
}

void HoverView::hide_layer() {
  if (auto layer = layer_.exchange(nullptr)) layer->hide();
}

bool HoverView::hide_all() {
  const auto layer = layer_.load();
  // Read before the hides below, which would turn the answer into false.
  const bool shown = overlay_.visible() || indicator_.model().stage().has_value() || (layer && layer->visible());
  overlay_.hide();
  indicator_.hide();
  hide_layer();
  return shown;
}

}  // namespace qv

namespace qv {

void HoverView::_flush() {
  tk::Interp::DeferScope quiet(*tk_);
  // Tk handles pending events and redraws inside this call, so the hiding takes effect now and not
  // at some later idle moment.
  tk_->call({"update"});
}

bool HoverView::clear_for_grab(const Marks& range_marks) {
  bool shown = hide_all();
  for (const auto& mark : range_marks) {
    // Marks already hidden do not count as shown, so they cause no flush.
    if (!mark->visible()) continue;
    mark->hide();
    shown = true;
  }
  if (shown) _flush();
  return shown;
}

bool HoverView::begin_freeze(const Marks& range_marks) {
  bool shown = hide_all();
  for (const auto& mark : range_marks) {
    if (!mark->visible()) continue;
    mark->suspend();
    // Only marks visible at this moment are kept, so end_freeze does not bring back one that was
    // hidden before.
    frozen_.push_back(mark);
    shown = true;
  }
  if (shown) _flush();
  return shown;
}

void HoverView::end_freeze() {
  for (const auto& mark : frozen_) mark->resume();
  // Emptied so that a second call resumes nothing and the next freeze starts with its own marks.
  frozen_.clear();
}

}  // namespace qv
