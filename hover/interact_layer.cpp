#include "hover/interact_layer.h"

#include <cstdio>

#include "hover/text_fit.h"
#include "hover/tk_window.h"

namespace qv {

// `window_` takes `*tk_` because the parameter is already moved from by then; this relies on `tk_`
// being declared before `window_`.
InteractLayer::InteractLayer(LayerKind kind, std::shared_ptr<tk::Interp> tk, Config& config,
                             platform::WindowSystem& ws)
    : tk_(std::move(tk)), config_(config), model_(kind), window_(*tk_, ws, "qv_layer") {}

InteractLayer::~InteractLayer() = default;

tk::Arg InteractLayer::font() const {
  return tk::Arg{config_.get(cfg::TOOLTIP_FONT), config_.get(cfg::TOOLTIP_FONT_SIZE)};
}

// The captured `shared_from_this` keeps the layer alive until the task has run, even if its owner
// drops it meanwhile. It requires that the layer is held by a `shared_ptr`.
void InteractLayer::post_mouse_move(int x, int y) {
  tk_->post([self = shared_from_this(), x, y] { self->on_mouse_move(x, y); });
}

void InteractLayer::post_hide() {
  tk_->post([self = shared_from_this()] { self->hide(); });
}

void InteractLayer::post_line_translated(size_t idx, std::string text) {
  tk_->post([self = shared_from_this(), idx, text = std::move(text)] {
    if (self->visible()) self->_on_line_translated(idx, text);
  });
}

void InteractLayer::_hit_pointer() {
  int x = 0, y = 0;
  const auto r = tk_->eval({"winfo", "pointerxy", "."});
  // If the query fails or does not give two numbers, the hover state stays as it was.
  if (r.ok && std::sscanf(r.value.c_str(), "%d %d", &x, &y) == 2) on_mouse_move(x, y);
}

// Every canvas change goes through the colour key, so the new marks show shaped at once.
void InteractLayer::_redraw(const std::function<void()>& change) {
  // Without a window `change` is not run at all, so `_colour_line` and `_hide_translation` need no
  // check of their own after a `hide`.
  if (window_.exists()) window_.redraw(change);
}

void InteractLayer::show(std::vector<InteractLine> lines, int scr_left, int scr_top, std::optional<BoxRect> region) {
  model_.set_work_areas(work_areas(*tk_));
  auto layout = model_.show(std::move(lines), scr_left, scr_top, region);
  if (!layout) {
    hide();
    return;
  }
  layout_ = *layout;
  window_.ensure(config_.get(cfg::TRANSPARENT_BG));
  // Still withdrawn: no click can land on the layer between its first map and the input shape.
  window_.set_click_through();
  _item_ids.clear();
  _trans_id.clear();
  _bg_id.clear();
  const std::string& c = window_.canvas();
  const bool dot = model_.kind() == LayerKind::dot;
  _redraw([&] {
    tk_->call({c, "delete", "all"});
    tk_->call({c, "configure", "-width", layout_.width(), "-height", layout_.height()});
    for (size_t i = 0; i < layout_.line_boxes.size(); ++i) {
      if (dot) {
        const Point p = layout_.dot_centres[i];
        const int r = InteractLayerModel::DOT_RADIUS;
        _item_ids.push_back(tk_->call({c, "create", "oval", p.x - r, p.y - r, p.x + r, p.y + r, "-fill", DOT_EMPTY,
                                       "-outline", DOT_EMPTY, "-width", 1}));
      } else {
        const BoxRect& b = layout_.line_boxes[i];
        _item_ids.push_back(tk_->call({c, "create", "rectangle", b.left, b.top, b.right, b.bottom, "-fill", BG_LIGHT,
                                       "-stipple", "gray25", "-outline", BORDER_LIGHT, "-width", 1}));
      }
    }
    tk_->call({"wm", "geometry", window_.path(),
               tk::geometry(layout_.width(), layout_.height(), layout_.window.left, layout_.window.top)});
  });
  window_.force_topmost();
  _hit_pointer();
}

// Item ids count from 1 again in a new canvas, so an id kept past this point could name an
// unrelated item of the next window.
void InteractLayer::hide() {
  window_.destroy();
  model_.hide();
  _item_ids.clear();
  _trans_id.clear();
  _bg_id.clear();
}

void InteractLayer::mark_truncated(const std::vector<size_t>& indices) {
  // The model is told even when there is no window to draw in, since it also uses the indices when
  // it places a translation.
  const auto marks = model_.mark_truncated(indices);
  if (!window_.exists() || _item_ids.empty()) return;
  const std::string& c = window_.canvas();
  _redraw([&] {
    for (const auto& m : marks)
      tk_->eval({c, "create", "text", m.x, m.y, "-anchor", "e", "-text", m.text, "-font", tk::Arg{"Microsoft YaHei", 8},
                 "-fill", TRUNCATED_COLOR});
    for (size_t idx : indices) {
      if (idx >= _item_ids.size()) continue;
      // A dot changes colour as a whole; a highlight keeps its fill and gets a thicker border
      // instead.
      if (model_.kind() == LayerKind::dot)
        tk_->eval({c, "itemconfigure", _item_ids[idx], "-fill", TRUNCATED_COLOR, "-outline", TRUNCATED_COLOR});
      else
        tk_->eval({c, "itemconfigure", _item_ids[idx], "-outline", TRUNCATED_COLOR, "-width", 2});
    }
  });
}

void InteractLayer::on_mouse_move(int x, int y) {
  const auto change = model_.on_mouse_move(x, y);
  if (!change) return;
  // The old line is restored before the new one is marked. Either side is -1 when the pointer
  // comes from or goes to a spot outside the marks, and is then skipped.
  if (change->unhover >= 0) _on_unhover(change->unhover);
  if (change->hover >= 0) _on_hover(change->hover);
}

void InteractLayer::_colour_line(size_t idx, const char* fill, const char* outline) {
  // Also catches a translation whose index has no mark.
  if (idx >= _item_ids.size()) return;
  _redraw([&] { tk_->eval({window_.canvas(), "itemconfigure", _item_ids[idx], "-fill", fill, "-outline", outline}); });
}

void InteractLayer::_on_hover(int idx) {
  if (model_.kind() == LayerKind::dot) _colour_line(idx, DOT_HOVER, DOT_HOVER);
  else _colour_line(idx, BG_HOVER, BORDER_DONE);
  // Until the line's translation has arrived, `hover_text` gives the placeholder.
  _show_translation_for_idx(idx, model_.hover_text(idx));
}

void InteractLayer::_on_unhover(int idx) {
  // The resting colour depends on whether a translation was stored, possibly while the pointer was
  // on the line.
  const bool done = model_.has_translation(idx);
  if (model_.kind() == LayerKind::dot) {
    const char* c = done ? DOT_FILLED : DOT_EMPTY;
    _colour_line(idx, c, c);
  } else {
    _colour_line(idx, done ? BG_DONE : BG_LIGHT, done ? BORDER_DONE : BORDER_LIGHT);
  }
  _hide_translation();
}

void InteractLayer::_on_line_translated(size_t idx, const std::string& text) {
  if (!model_.visible()) return;
  // Stored before anything is drawn: `_hit_pointer` below may lead to `_on_hover`, which reads the
  // text back from the model.
  model_.set_translation(idx, text);
  const bool hovered = model_.hover_index() == static_cast<int>(idx);
  if (model_.kind() == LayerKind::dot) {
    // A hovered dot keeps its hover colour; `_on_unhover` turns it to the filled one later, as the
    // translation is stored by then.
    if (!hovered) _colour_line(idx, DOT_FILLED, DOT_FILLED);
  } else {
    _colour_line(idx, BG_DONE, BORDER_DONE);
  }
  if (hovered) _show_translation_for_idx(idx, text);
  else _hit_pointer();  // a pointer that rested on the line since the layer came shows the text now
}

void InteractLayer::_hide_translation() {
  if (_trans_id.empty() && _bg_id.empty()) return;
  _redraw([&] {
    for (auto* id : {&_trans_id, &_bg_id})
      if (!id->empty()) tk_->eval({window_.canvas(), "delete", *id});
  });
  // Empty ids mean that no text is shown, so a repeated call returns at once.
  _trans_id.clear();
  _bg_id.clear();
}

void InteractLayer::_show_translation_for_idx(size_t idx, const std::string& text) {
  _hide_translation();
  if (!window_.exists()) return;
  const int font_size = config_.get(cfg::TOOLTIP_FONT_SIZE);
  const auto fit = model_.fit_translation(idx, text, [&](const std::string& t, int wrap) {
    return window_.measure(t, font(), wrap).value_or(estimated_size(t, font_size, wrap));
  });
  if (!fit) return;
  const std::string& c = window_.canvas();
  const TextPlacement& place = fit->place;
  _redraw([&] {
    if (fit->shift != Point{0, 0}) tk_->call({c, "move", "all", fit->shift.x, fit->shift.y});
    if (const auto& w = fit->window) {
      tk_->call({c, "configure", "-width", w->right - w->left, "-height", w->bottom - w->top});
      tk_->call({"wm", "geometry", window_.path(), tk::geometry(w->right - w->left, w->bottom - w->top, w->left, w->top)});
    }
    std::string colour = config_.get(cfg::TOOLTIP_FG);
    if (config_.get(cfg::DISPLAY_MODE) == "mask") {
      const MaskColorSet& colours = HoverOverlayModel::mask_colors(config_.get(cfg::MASK_BG_COLOR));
      const BoxRect box = InteractLayerModel::mask_box(place.x, place.y, fit->size, place.text, font_size);
      _bg_id = tk_->call({c, "create", "rectangle", box.left, box.top, box.right, box.bottom, "-fill", colours.fill,
                          "-outline", colours.outline, "-width", 1});
      colour = colours.text;
    }
    _trans_id = tk_->call({c, "create", "text", place.x, place.y, "-anchor", "nw", "-text", place.text, "-font", font(),
                           "-fill", colour, "-width", fit->wrap_width});
  });
}

}  // namespace qv
