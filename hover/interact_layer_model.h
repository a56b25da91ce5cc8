#pragma once
// An interaction layer without its window: the line boxes and canvas margins of a highlight or dot layer, the hit
// and area tests, the hover dispatch, where translations and truncation marks go, and the rectangles it publishes
// for the mouse hook.
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/geometry.h"
#include "hover/box_rect.h"
#include "hover/hover_overlay_model.h"
#include "hover/overlay_line.h"
#include "hover/shared_value.h"
#include "hover/text_fit.h"

namespace qv {

enum class LayerKind { highlight, dot };

// One line handed to a layer: trimmed text, box relative to the screen origin given with the list.
struct InteractLine {
  std::string text;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Hover jobs hand their lines over without the display text.
std::vector<InteractLine> interact_lines(const std::vector<OverlayLine>& lines);
std::vector<size_t> truncated_indices(const std::vector<OverlayLine>& lines);

// The rectangles the hook thread reads: made once, replaced whole, never changed.
struct LayerRects {
  std::vector<BoxRect> rects;  // screen pixels, one per line
  std::optional<BoxRect> area;  // their union grown by the area margin; none without rects
  std::optional<BoxRect> region;  // a range mark's selected region, which belongs to the area as well

  explicit LayerRects(std::vector<BoxRect> line_rects, std::optional<BoxRect> selected = std::nullopt);
  bool is_in_area(int x, int y) const { return area && (area->contains(x, y) || (region && region->contains(x, y))); }
};

// What `show` lays out: the window's screen box and, in canvas pixels, each line's box and dot centre.
struct LayerLayout {
  BoxRect window;
  std::vector<BoxRect> line_boxes;
  std::vector<Point> dot_centres;  // dot layers only
  int width() const { return window.right - window.left; }
  int height() const { return window.bottom - window.top; }
};

// A change of the hovered line; -1 for none.
struct HoverChange {
  int unhover = -1;
  int hover = -1;
  bool operator==(const HoverChange&) const = default;
};

// A text to draw at its north-west corner (translation) or east end (truncation mark), canvas pixels.
struct TextPlacement {
  int x = 0;
  int y = 0;
  std::string text;
  bool operator==(const TextPlacement&) const = default;
};

// A translation as the layer draws it, kept on its line's monitor, and what the window must do to hold it.
struct LayerText {
  TextPlacement place;  // north-west corner, canvas pixels after `shift`
  int wrap_width = 0;   // 0: not wrapped
  ItemSize size;
  Point shift;  // every item on the canvas moves by this: the window grew left or up
  std::optional<BoxRect> window;  // the window's new screen box when it grew
  bool operator==(const LayerText&) const = default;
};

class InteractLayerModel {
 public:
  static constexpr int DOT_RADIUS = 5;
  static constexpr int kAreaMargin = 10;
  static constexpr int kDotHitHalfSide = DOT_RADIUS + 3;
  static constexpr const char* kPlaceholder = "...";

  explicit InteractLayerModel(LayerKind kind);
  LayerKind kind() const { return _kind; }

  // UI thread. Lays the lines out and becomes visible; an empty list lays out nothing and hides. `region` (screen
  // pixels) joins the area the pointer may move in without hiding the layer.
  std::optional<LayerLayout> show(std::vector<InteractLine> lines, int scr_left, int scr_top,
                                  std::optional<BoxRect> region = std::nullopt);
  void hide();
  int hit_test(int x, int y) const;
  // The hover dispatch for a screen point; none when the hovered line stays the same.
  std::optional<HoverChange> on_mouse_move(int x, int y);
  int hover_index() const { return _hover_idx; }

  void set_translation(size_t idx, std::string text);
  bool has_translation(size_t idx) const { return _translated.count(idx) != 0; }
  // The line's translation when it has one, else the placeholder.
  std::string hover_text(size_t idx) const;
  // Where `text` goes beside the line, with "..." added for a truncated line; none for an index outside the lines.
  std::optional<TextPlacement> translation_placement(size_t idx, const std::string& text) const;
  // Records the indices and returns the "..." marks of those within the lines.
  std::vector<TextPlacement> mark_truncated(const std::vector<size_t>& indices);
  bool is_truncated(size_t idx) const { return _truncated_indices.count(idx) != 0; }
  // The monitors' usable areas, for the lines shown next; none: no bound.
  void set_work_areas(std::vector<Rect> areas) { _work_areas = std::move(areas); }
  // Where the translation goes, fitted to the work area of its line's monitor: right of the line, else left of it,
  // else against the monitor's right edge; wrapped or cut where wider or taller than the monitor. The window
  // grows to hold it and never shrinks while shown. None for an index outside the lines.
  std::optional<LayerText> fit_translation(size_t idx, const std::string& text, const TextMeasure& measure);
  // A mask-mode box behind a translation at (x, y), from the text's measured size or an estimate.
  static BoxRect mask_box(int x, int y, std::optional<ItemSize> measured, std::string_view text, int font_size);
  // max(4, half the median line height), the median being the upper middle one for an even count.
  static int bottom_margin(const std::vector<InteractLine>& lines);

  const std::vector<InteractLine>& lines() const { return _lines_info; }
  std::vector<std::string> line_texts() const;

  // Any thread.
  bool visible() const { return _visible; }
  bool is_in_area(int x, int y) const { return published()->is_in_area(x, y); }
  std::shared_ptr<const LayerRects> published() const { return _published.load(); }

 private:
  const std::vector<BoxRect>& _hit_boxes() const;
  BoxRect _canvas_box(size_t idx) const;

  const LayerKind _kind;
  std::vector<InteractLine> _lines_info;
  std::vector<BoxRect> _abs_rects;
  std::vector<BoxRect> _abs_rects_with_dots;
  std::vector<Point> _dot_abs_pos;
  Point _origin;
  BoxRect _window;  // screen box
  std::vector<Rect> _work_areas;
  int _hover_idx = -1;
  std::map<size_t, std::string> _translated;
  std::set<size_t> _truncated_indices;
  std::atomic<bool> _visible{false};
  SharedValue<std::shared_ptr<const LayerRects>> _published;
};

}  // namespace qv
