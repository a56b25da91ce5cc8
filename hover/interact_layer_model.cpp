#include "hover/interact_layer_model.h"

#include <algorithm>

#include "common/utf8.h"
#include "hover/int_math.h"

namespace qv {
namespace {

constexpr int kCanvasMargin = 2;
constexpr int kTextGap = 6;   // between a line and its translation
constexpr int kTextEdge = 4;  // between a translation and the edge of its monitor or window
// The dot's diameter plus 6 leaves 3 pixels on each side of a dot centred in the column.
constexpr int kDotColumn = InteractLayerModel::DOT_RADIUS * 2 + 6;  // room right of the lines for the dots

std::optional<BoxRect> union_of(const std::vector<BoxRect>& rects) {
  if (rects.empty()) return std::nullopt;
  BoxRect u = rects.front();
  for (const auto& r : rects) {
    u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
  }
  return u;
}

}  // namespace

std::vector<InteractLine> interact_lines(const std::vector<OverlayLine>& lines) {
  std::vector<InteractLine> out;
  for (const auto& l : lines) out.push_back({l.source_text, l.left, l.top, l.right, l.bottom});
  return out;
}

// The indices match those of `interact_lines` for the same input, as neither function skips or
// reorders lines.
std::vector<size_t> truncated_indices(const std::vector<OverlayLine>& lines) {
  std::vector<size_t> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].truncated) out.push_back(i);
  }
  return out;
}

LayerRects::LayerRects(std::vector<BoxRect> line_rects, std::optional<BoxRect> selected)
    : rects(std::move(line_rects)), region(selected) {
  // The margin goes around the union of the lines only; `region` is kept separately. Without lines
  // `area` is left at its default.
  if (auto u = union_of(rects)) area = u->grown(InteractLayerModel::kAreaMargin);
}

// Starts with an empty snapshot, so there is an object to load before the first `show`.
InteractLayerModel::InteractLayerModel(LayerKind kind)
    : _kind(kind), _published(std::make_shared<const LayerRects>(std::vector<BoxRect>{})) {}

// Half the median line height, at least 4. With an even count the upper middle one is taken:
// heights 20 and 30 give 30, so the margin is 15.
int InteractLayerModel::bottom_margin(const std::vector<InteractLine>& lines) {
  if (lines.empty()) return 4;
  std::vector<int> heights;
  for (const auto& l : lines) heights.push_back(l.bottom - l.top);
  std::sort(heights.begin(), heights.end());
  return std::max(4, floor_div(heights[heights.size() / 2], 2));
}

std::optional<LayerLayout> InteractLayerModel::show(std::vector<InteractLine> lines, int scr_left, int scr_top,
                                                    std::optional<BoxRect> region) {
  if (lines.empty()) {
    hide();
    return std::nullopt;
  }
  _lines_info = std::move(lines);
  _hover_idx = -1;
  _translated.clear();
  _abs_rects.clear();
  _abs_rects_with_dots.clear();
  _dot_abs_pos.clear();
  for (const auto& l : _lines_info) {
    _abs_rects.push_back(BoxRect{l.left, l.top, l.right, l.bottom}.moved(scr_left, scr_top));
  }

  const BoxRect u = *union_of(_abs_rects);
  const int right_room = _kind == LayerKind::dot ? kDotColumn : kCanvasMargin;
  LayerLayout layout;
  layout.window = {u.left - kCanvasMargin, u.top - kCanvasMargin, u.right + right_room,
                   u.bottom + kCanvasMargin + bottom_margin(_lines_info)};
  _origin = {layout.window.left, layout.window.top};
  _window = layout.window;

  for (size_t i = 0; i < _abs_rects.size(); ++i) {
    const BoxRect box = _canvas_box(i);
    layout.line_boxes.push_back(box);
    if (_kind != LayerKind::dot) continue;
    const Point centre{box.right + kDotColumn / 2, floor_div(box.top + box.bottom, 2)};
    layout.dot_centres.push_back(centre);
    const Point abs{centre.x + _origin.x, centre.y + _origin.y};
    _dot_abs_pos.push_back(abs);
    _abs_rects_with_dots.push_back(BoxRect{abs.x, abs.y, abs.x, abs.y}.grown(kDotHitHalfSide));
  }
  _published.store(std::make_shared<const LayerRects>(_abs_rects, region));
  _visible = true;
  return layout;
}

void InteractLayerModel::hide() {
  _visible = false;
  _published.store(std::make_shared<const LayerRects>(std::vector<BoxRect>{}));
  _lines_info.clear();
  _abs_rects.clear();
  _abs_rects_with_dots.clear();
  _dot_abs_pos.clear();
  _translated.clear();
  _hover_idx = -1;
}

// In a dot layer the pointer has to be on the dot's square; resting on the line's text does not
// count.
const std::vector<BoxRect>& InteractLayerModel::_hit_boxes() const {
  return _kind == LayerKind::dot ? _abs_rects_with_dots : _abs_rects;
}

// Does not check `idx`; callers compare it with `_abs_rects.size()` first.
BoxRect InteractLayerModel::_canvas_box(size_t idx) const { return _abs_rects[idx].moved(-_origin.x, -_origin.y); }

// Where boxes overlap, the line with the lowest index wins. -1 means no line.
int InteractLayerModel::hit_test(int x, int y) const {
  const auto& boxes = _hit_boxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].contains(x, y)) return int(i);
  }
  return -1;
}

std::optional<HoverChange> InteractLayerModel::on_mouse_move(int x, int y) {
  if (!_visible || _abs_rects.empty()) return std::nullopt;
  const int idx = hit_test(x, y);
  if (idx == _hover_idx) return std::nullopt;
  HoverChange change{_hover_idx, idx};
  _hover_idx = idx;
  return change;
}

// A second translation for the same index replaces the first.
void InteractLayerModel::set_translation(size_t idx, std::string text) { _translated[idx] = std::move(text); }

std::string InteractLayerModel::hover_text(size_t idx) const {
  const auto it = _translated.find(idx);
  return it != _translated.end() ? it->second : kPlaceholder;
}

std::optional<TextPlacement> InteractLayerModel::translation_placement(size_t idx, const std::string& text) const {
  if (idx >= _abs_rects.size()) return std::nullopt;
  const BoxRect box = _canvas_box(idx);
  const int x = _kind == LayerKind::dot ? box.right + kDotColumn / 2 + DOT_RADIUS + 6 : box.right + kTextGap;
  // The placeholder already reads as "more to come": a cut line's mark is not added to it.
  const bool mark = is_truncated(idx) && text != kPlaceholder;
  return TextPlacement{x, box.top, mark ? text + kPlaceholder : text};
}

std::vector<TextPlacement> InteractLayerModel::mark_truncated(const std::vector<size_t>& indices) {
  std::vector<TextPlacement> marks;
  for (size_t idx : indices) {
    // Recorded before the range check, so an index without a rectangle is remembered but yields no
    // mark.
    _truncated_indices.insert(idx);
    if (idx >= _abs_rects.size()) continue;
    const BoxRect box = _canvas_box(idx);
    marks.push_back({box.left - 4, floor_div(box.top + box.bottom, 2), kPlaceholder});
  }
  return marks;
}

std::optional<LayerText> InteractLayerModel::fit_translation(size_t idx, const std::string& text,
                                                             const TextMeasure& measure) {
  const auto place = translation_placement(idx, text);
  if (!place) return std::nullopt;
  const BoxRect& line = _abs_rects[idx];
  constexpr int kUnbounded = 1 << 28;
  const Rect work = work_area_for(_work_areas, line, {-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded});
  const FittedText fit = fit_text(place->text, work.width - 2 * kTextEdge, work.height - 2 * kTextEdge, measure);
  const int w = fit.size.width, h = fit.size.height;
  Point at{place->x + _origin.x, place->y + _origin.y};  // screen pixels
  if (at.x + w > work.right() - kTextEdge) {
    const int left_of_line = line.left - kTextGap - w;
    at.x = left_of_line >= work.left + kTextEdge ? left_of_line : work.right() - kTextEdge - w;
  }
  at.x = std::max(at.x, work.left + kTextEdge);
  at.y = std::max(std::min(at.y, work.bottom() - kTextEdge - h), work.top + kTextEdge);

  const BoxRect before = _window;
  _window = {std::min(before.left, at.x), std::min(before.top, at.y), std::max(before.right, at.x + w + kTextEdge),
             std::max(before.bottom, at.y + h + kTextEdge)};
  _origin = {_window.left, _window.top};
  LayerText out{{at.x - _origin.x, at.y - _origin.y, fit.text}, fit.wrap_width, fit.size,
                {before.left - _window.left, before.top - _window.top}, std::nullopt};
  if (_window != before) out.window = _window;
  return out;
}

// Leaves one pixel around the text: measured as 100 by 20 at (50, 10), it gives {49, 9, 151, 31}.
// Without a measurement each character counts as `font_size` wide.
BoxRect InteractLayerModel::mask_box(int x, int y, std::optional<ItemSize> measured, std::string_view text,
                                     int font_size) {
  const ItemSize box = measured ? ItemSize{measured->width + 2, measured->height + 2}
                                : ItemSize{int(utf8::length(text)) * font_size, font_size + 2};
  return {x - 1, y - 1, x + box.width - 1, y + box.height - 1};
}

std::vector<std::string> InteractLayerModel::line_texts() const {
  std::vector<std::string> out;
  for (const auto& l : _lines_info) out.push_back(l.text);
  return out;
}

}  // namespace qv
