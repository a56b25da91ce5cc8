#include "hover/hover_overlay.h"

#include "hover/text_fit.h"

namespace qv {

HoverOverlay::HoverOverlay(std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws)
    : tk_(std::move(tk)), config_(config), window_(*tk_, ws, "qv_hover_overlay"), timers_(*tk_) {}

tk::Arg HoverOverlay::font() const {
  return tk::Arg{config_.get(cfg::TOOLTIP_FONT), config_.get(cfg::TOOLTIP_FONT_SIZE)};
}

void HoverOverlay::add_line(const std::string& text, int rel_left, int rel_top, int rel_right, int rel_bottom,
                            int screen_left, int screen_top) {
  const std::string position = config_.get(cfg::RESULT_POSITION);
  const BoxRect line{screen_left + rel_left, screen_top + rel_top, screen_left + rel_right, screen_top + rel_bottom};
  window_.ensure(config_.get(cfg::TRANSPARENT_BG));
  const Rect work = work_area_for(work_areas(*tk_), line, {0, 0, HoverOverlayModel::kFallbackScreenWidth,
                                                           HoverOverlayModel::kFallbackScreenHeight});
  const ItemSize room = HoverOverlayModel::text_room(work);
  const int font_size = config_.get(cfg::TOOLTIP_FONT_SIZE);
  // Sizes as the text is drawn: `item_size` adds the item's own margins to these.
  const FittedText fit = fit_text(text, room.width, room.height, [&](const std::string& t, int wrap) {
    return window_.measure(t, font(), wrap).value_or(estimated_size(t, font_size, wrap));
  });
  const ItemSize size = HoverOverlayModel::item_size(fit.size, fit.text, font_size);
  model_.add_line(fit.text, line, size, position, work, fit.wrap_width);
  if (visible()) _render_soon();
  else _render();  // the first line shows at once
}

void HoverOverlay::_render_soon() {
  // One waiting timer is enough for several lines, since the drawing reads the model's items when
  // it fires.
  if (_pending_render) return;
  // A zero timer fires after the calls already queued, so the rest of the job's lines join this drawing.
  _pending_render = timers_.after(0, [this] {
    // Reset before drawing, so that the next line can schedule a drawing of its own.
    _pending_render.reset();
    _render();
  });
}

void HoverOverlay::_render() {
  if (model_.items().empty()) {
    hide();
    return;
  }
  window_.ensure(config_.get(cfg::TRANSPARENT_BG));
  const OverlayRender r = model_.render(config_.get(cfg::DISPLAY_MODE), config_.get(cfg::MASK_BG_COLOR),
                                        config_.get(cfg::TOOLTIP_FG), work_areas(*tk_));
  const std::string& c = window_.canvas();
  window_.redraw([&] {
    tk_->call({c, "delete", "all"});
    tk_->call({c, "configure", "-width", r.width, "-height", r.height});
    for (const auto& item : r.items) {
      if (item.background) {
        const auto& b = *item.background;
        tk_->call({c, "create", "rectangle", b.left, b.top, b.right, b.bottom, "-fill", item.fill, "-outline",
                   item.outline, "-width", item.outline.empty() ? 0 : 1});
      }
      tk_->call({c, "create", "text", item.text_x, item.text_y, "-anchor", "nw", "-text", item.text, "-font", font(),
                 "-fill", item.text_color, "-width", item.wrap_width});
    }
    tk_->call({"wm", "geometry", window_.path(),
               tk::geometry(r.width, r.height, r.x, r.y)});
  });
  window_.force_topmost();
  model_.visible = true;
}

void HoverOverlay::hide() {
  if (_pending_render) timers_.cancel(*_pending_render);
  // A stale id left here would make _render_soon return early, and later lines of the next result
  // would not be drawn.
  _pending_render.reset();
  window_.destroy();
  model_.clear();
}

}  // namespace qv
