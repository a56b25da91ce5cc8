/*
 * Looks up tools, dash styles and the next recolour colour by exact name or value; an unknown tool
 * or style gives an empty optional.
 */
#include "annotation/annotation_tools.h"

#include <algorithm>

namespace qv {

bool is_tool(std::string_view name) { return tool_label(name).has_value(); }

std::optional<std::string> tool_label(std::string_view name) {
  for (const auto& t : TOOLS)
    if (name == t.name) return std::string(t.label);
  return std::nullopt;
}

std::optional<std::vector<int>> dash_pattern(std::string_view style) {
  // An empty vector means a solid line, unlike nullopt, which means an unknown style.
  if (style == "solid") return std::vector<int>{};
  if (style == "dash") return std::vector<int>{6, 3};
  if (style == "dot") return std::vector<int>{2, 6};
  return std::nullopt;
}

std::string next_recolor_color(bool color_changed, const std::optional<std::string>& last_color,
                               const std::string& current_color) {
  if (color_changed || !last_color) return current_color;
  const auto it = std::find(PRESET_COLORS.begin(), PRESET_COLORS.end(), *last_color);
  if (it == PRESET_COLORS.end()) return current_color;
  // Past the last preset the cycle wraps: "#FFFFFF" is followed by "#FF0000".
  const auto next = std::next(it) == PRESET_COLORS.end() ? PRESET_COLORS.begin() : std::next(it);
  return *next;
}

}  // namespace qv
