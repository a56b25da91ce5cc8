#include "hover/hover_overlay_model.h"

#include <algorithm>

#include "common/utf8.h"
#include "hover/int_math.h"
#include "hover/text_fit.h"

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
                                    const Rect& work) {
  const int centred_x = line.left + floor_div(line.right - line.left - size.width, 2);
  Point p;
  if (position == "overlay") {
    p = {centred_x, line.top + floor_div(line.bottom - line.top - size.height, 2)};
  } else if (position == "upper") {
    p = {centred_x, line.top - size.height};
  } else {
    p = {line.right + 6, line.top};
  }
  if (p.x + size.width > work.right() - kEdgeRight) p.x = work.right() - size.width - kEdgeRight;
  p.x = std::max(p.x, work.left + kEdgeLeft);
  p.y = std::max(p.y, work.top + kEdgeLeft);
  return p;
}

void HoverOverlayModel::add_line(std::string text, const BoxRect& line, ItemSize size, std::string_view position,
                                 const Rect& work, int wrap_width) {
  const Point at = place_item(position, line, size, work);
  for (auto& item : _overlay_text) {
    item.x += _win_origin.x;
    item.y += _win_origin.y;
  }
  _overlay_text.push_back({std::move(text), at.x, at.y, size.width, size.height, position == "overlay", wrap_width});
  Point origin = {at.x, at.y};
  for (const auto& item : _overlay_text) {
    origin.x = std::min(origin.x, item.x);
    origin.y = std::min(origin.y, item.y);
  }
  for (auto& item : _overlay_text) {
    item.x -= origin.x;
    item.y -= origin.y;
  }
  _win_origin = origin;
}

OverlayRender HoverOverlayModel::render(std::string_view display_mode, std::string_view mask_bg_color,
                                        const std::string& tooltip_fg, const std::vector<Rect>& work_areas) const {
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
    d.wrap_width = item.wrap_width;
    d.text_y = item.y + 1 + margin;
    if (mask) {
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

  out.x = _win_origin.x - margin;
  out.y = _win_origin.y - margin;
  const Rect work = work_area_for(work_areas, {out.x, out.y, out.x + out.width, out.y + out.height},
                                  {0, 0, kFallbackScreenWidth, kFallbackScreenHeight});
  // Many lines together may still pass the monitor: the window is cut to it, whatever lies beyond.
  out.width = std::min(out.width, work.width - kEdgeLeft - kEdgeRight);
  out.height = std::min(out.height, work.height - kEdgeLeft - kEdgeRight);
  if (out.x + out.width > work.right() - kEdgeRight) out.x = work.right() - out.width - kEdgeRight;
  out.x = std::max(out.x, work.left + kEdgeLeft);
  if (out.y + out.height > work.bottom() - kEdgeRight) out.y = work.bottom() - out.height - kEdgeRight;
  out.y = std::max(out.y, work.top + kEdgeLeft);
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
