#pragma once
// The result window without its window: where each translated line goes, how the items merge into one window,
// how they are drawn in each display mode, and the flags other threads read.
#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/geometry.h"
#include "hover/box_rect.h"
#include "hover/overlay_line.h"
#include "hover/shared_value.h"

namespace qv {

struct MaskColorSet {
  const char* fill;
  const char* outline;
  const char* text;
};

struct ItemSize {
  int width = 0;
  int height = 0;
  bool operator==(const ItemSize&) const = default;
};

// One translated line inside the window; x and y relative to the window's unclamped origin.
struct OverlayItem {
  std::string text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool is_overlay = false;
  int wrap_width = 0;  // 0: the text is not wrapped
};

// One item as drawn: an optional background box, then the text anchored at its top-left corner.
struct DrawnItem {
  std::optional<BoxRect> background;
  std::string fill;
  std::string outline;  // empty: no outline
  int text_x = 0;
  int text_y = 0;
  std::string text_color;
  std::string text;
  int wrap_width = 0;
};

struct OverlayRender {
  int x = 0;  // window position, kept on screen
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<DrawnItem> items;
};

class HoverOverlayModel {
 public:
  static const std::array<std::pair<std::string_view, MaskColorSet>, 4> _MASK_COLOR_MAP;
  // The colour set of a `MASK_BG_COLOR` value; names outside the table get the "black" set.
  static const MaskColorSet& mask_colors(std::string_view name);

  static constexpr int kFallbackScreenWidth = 1920;
  static constexpr int kFallbackScreenHeight = 1080;

  // The item box from the text's measured bounding box, or an estimate when the text has none.
  static ItemSize item_size(std::optional<ItemSize> bbox, std::string_view text, int font_size);
  // Room an item leaves inside its monitor's work area, and the most of its text that fits it.
  static constexpr int kEdgeLeft = 2, kEdgeRight = 5;
  static ItemSize text_room(const Rect& work) { return {work.width - kEdgeLeft - kEdgeRight - 6, work.height - 9}; }

  // Screen position of an item beside (`RESULT_POSITION` "right", the default), above ("upper") or over
  // ("overlay") its line, kept inside the work area of the line's monitor horizontally and below its top.
  static Point place_item(std::string_view position, const BoxRect& line, ItemSize size, const Rect& work);

  // Places the translation of the line (screen box) and merges it into the window's items.
  void add_line(std::string text, const BoxRect& line, ItemSize size, std::string_view position, const Rect& work,
                int wrap_width = 0);
  // The window for the current items (there must be some) in `DISPLAY_MODE`, never larger than the work area of
  // its monitor and kept inside it.
  OverlayRender render(std::string_view display_mode, std::string_view mask_bg_color, const std::string& tooltip_fg,
                       const std::vector<Rect>& work_areas) const;
  // Back to the hidden state: no items, origin (0, 0), not visible, no signature.
  void clear();

  const std::vector<OverlayItem>& items() const { return _overlay_text; }
  Point origin() const { return _win_origin; }

  // Written on the UI thread, read by the mouse hook and the hover worker.
  std::atomic<bool> visible{false};
  SharedValue<std::optional<ContentSignature>> _content_sig;

 private:
  std::vector<OverlayItem> _overlay_text;
  Point _win_origin;
};

}  // namespace qv
