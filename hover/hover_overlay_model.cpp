/*
 * Computes where translated lines sit and what has to be drawn for them, without touching a
 * window. Adding a line fixes its screen position, then re-bases the items on their smallest x and
 * y so that one window can hold them. Rendering turns the items into boxes and texts for the
 * display mode and clamps only the window it returns. The stored origin stays unclamped, so later
 * lines still merge at their own positions.
 */
#include "hover/hover_overlay_model.h"

#include <algorithm>

#include "common/utf8.h"
#include "hover/int_math.h"

namespace qv {

const std::array<std::pair<std::string_view, MaskColorSet>, 4> HoverOverlayModel::_MASK_COLOR_MAP = {{
    {"black", {"#2A2A2A", "#555555", "#FFFFFF"}},
    {"lightgray", {"#D0D0D0", "#B0B0B0", "#1A1A1A"}},
    {"lightblue", {"#B8D4E8", "#8BAEC4", "#1A1A1A"}},
    {"blue", {"#3366CC", "#224499", "#FFFFFF"}},
}};

const MaskColorSet& HoverOverlayModel::mask_colors(std::string_view name) {
  for (const auto& [key, set] : _MASK_COLOR_MAP) {
    if (key == name) return set;
  }
  return _MASK_COLOR_MAP[0].second;
}

ItemSize HoverOverlayModel::item_size(std::optional<ItemSize> bbox, std::string_view text, int font_size) {
  if (bbox) return {bbox->width + 6, bbox->height + 2};
  // Without a measured box the width is guessed at one font size per character: a text of length 3
  // at size 10 gives 30 x 14.
  return {int(utf8::length(text)) * font_size, font_size + 4};
}

Point HoverOverlayModel::place_item(std::string_view position, const BoxRect& line, ItemSize size,
                                    int screen_width) {
  // The offset is negative when the translation is wider than its line: a line from 100 to 200
  // with a 140 px item gives 100 - 20 = 80.
  const int centred_x = line.left + floor_div(line.right - line.left - size.width, 2);
  Point p;
  if (position == "overlay") {
    p = {centred_x, line.top + floor_div(line.bottom - line.top - size.height, 2)};
  } else if (position == "upper") {
    p = {centred_x, line.top - size.height};
  } else {
    p = {line.right + 6, line.top};
  }
  // The right edge is handled first and the left edge last, so an item wider than the screen
  // starts at 2 and runs off the right. On a 1920 px screen, a 200 px item at 1800 moves to 1715.
  if (p.x + size.width > screen_width - 5) p.x = screen_width - size.width - 5;
  p.x = std::max(p.x, 2);
  p.y = std::max(p.y, 2);
  return p;
}

void HoverOverlayModel::add_line(std::string text, const BoxRect& line, ItemSize size, std::string_view position,
                                 int screen_width) {
  const Point at = place_item(position, line, size, screen_width);
  // Existing items go back to screen coordinates under the old origin, because the new item
  // arrives in screen coordinates and the minimum below must compare like with like.
  for (auto& item : _overlay_text) {
    item.x += _win_origin.x;
    item.y += _win_origin.y;
  }
  _overlay_text.push_back({std::move(text), at.x, at.y, size.width, size.height, position == "overlay"});
  Point origin = {at.x, at.y};
  for (const auto& item : _overlay_text) {
    origin.x = std::min(origin.x, item.x);
    origin.y = std::min(origin.y, item.y);
  }
  for (auto& item : _overlay_text) {
    item.x -= origin.x;
    item.y -= origin.y;
  }
  // Items at screen (300, 50) and (280, 90) give the origin (280, 50) and the relative positions
  // (20, 0) and (0, 40).
  _win_origin = origin;
}

OverlayRender HoverOverlayModel::render(std::string_view display_mode, std::string_view mask_bg_color,
                                        const std::string& tooltip_fg, int screen_width, int screen_height) const {
  OverlayRender out;
  for (const auto& item : _overlay_text) {
    out.width = std::max(out.width, item.x + item.width);
    out.height = std::max(out.height, item.y + item.height);
  }
  const bool mask = display_mode == "mask";
  // A mask box reaches 1 px beyond its item: a margin that wide keeps the first item's outline inside the window.
  const int margin = mask ? 1 : 0;
  out.width += 4 + margin;
  out.height += 4 + margin;

  const MaskColorSet& colors = mask_colors(mask_bg_color);
  for (const auto& item : _overlay_text) {
    DrawnItem d;
    d.text = item.text;
    d.text_y = item.y + 1 + margin;
    if (mask) {
      // An item at x 0 with width 50 gets a box from 0 to 52, inside a window 55 px wide.
      d.background = BoxRect{item.x, item.y, item.x + item.width, item.y + item.height}.grown(1).moved(margin, margin);
      d.fill = colors.fill;
      d.outline = colors.outline;
      d.text_x = item.x + 2 + margin;
      d.text_color = colors.text;
    } else if (item.is_overlay) {
      // An opaque box hides the English text under the translation.
      d.background = BoxRect{item.x, item.y, item.x + item.width, item.y + item.height};
      d.fill = "#FFFFFF";
      d.text_x = item.x + 2;
      d.text_color = tooltip_fg;
    } else {
      d.text_x = item.x + 3;
      d.text_color = tooltip_fg;
    }
    out.items.push_back(std::move(d));
  }

  // Moving the window back by the margin cancels the shift of the drawn items, so each keeps its
  // screen position unless the clamping below moves the window.
  out.x = _win_origin.x - margin;
  out.y = _win_origin.y - margin;
  if (out.x + out.width > screen_width - 5) out.x = screen_width - out.width - 5;
  out.x = std::max(out.x, 2);
  if (out.y + out.height > screen_height - 5) out.y = screen_height - out.height - 5;
  out.y = std::max(out.y, 2);
  return out;
}

void HoverOverlayModel::clear() {
  _overlay_text.clear();
  _win_origin = {0, 0};
  visible = false;
  // A signature left behind could make the next visible result pass for the old one.
  _content_sig.store(std::nullopt);
}

}  // namespace qv
