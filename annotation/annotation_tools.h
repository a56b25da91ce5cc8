#pragma once
// The fixed tables of the annotation tools: tools with their labels and key settings, preset colours,
// thicknesses and dash styles, and the text size that follows the thickness.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ToolInfo {
  const char* name;
  const char* label;        // context-menu label
  const char* setting;      // the settings key that holds the tool's float key
  const char* default_key;  // that key's built-in value
};

// In toolbar order.
inline constexpr std::array<ToolInfo, 12> TOOLS{{
    {"auto_rect", "标矩(Q)", "HOTKEY_SS_AUTO_RECT", "alt+q"},
    {"auto_ellipse", "标椭(W)", "HOTKEY_SS_AUTO_ELLIPSE", "alt+w"},
    {"auto_num", "序号(N)", "HOTKEY_SS_AUTO_NUM", "alt+n"},
    {"recolor", "调色(C)", "HOTKEY_SS_RECOLOR", "alt+c"},
    {"rect", "矩形(R)", "HOTKEY_SS_RECT", "alt+r"},
    {"ellipse", "椭圆(E)", "HOTKEY_SS_ELLIPSE", "alt+e"},
    {"line", "线条(L)", "HOTKEY_SS_LINE", "alt+l"},
    {"arrow", "箭头(A)", "HOTKEY_SS_ARROW", "alt+a"},
    {"pencil", "铅笔(P)", "HOTKEY_SS_PENCIL", "alt+p"},
    {"marker", "马克笔(M)", "HOTKEY_SS_MARKER", "alt+m"},
    {"text", "文字(T)", "HOTKEY_SS_TEXT", "alt+t"},
    {"select", "选择(S)", "HOTKEY_SS_SELECT", "alt+s"},
}};

// Also the order of the one-click recolour cycle.
inline constexpr std::array<const char*, 9> PRESET_COLORS{"#FF0000", "#FF6600", "#FFCC00", "#33CC33", "#0066FF",
                                                          "#9900FF", "#FF00FF", "#333333", "#FFFFFF"};

inline constexpr std::array<int, 6> PRESET_THICKNESSES{1, 2, 3, 5, 8, 12};

inline constexpr std::array<const char*, 3> DASH_STYLE_NAMES{"solid", "dash", "dot"};

inline constexpr const char* ANNOT_FONT = "Microsoft YaHei";

bool is_tool(std::string_view name);
std::optional<std::string> tool_label(std::string_view name);
// The drawing pattern of a dash style; none for a name outside the table.
std::optional<std::vector<int>> dash_pattern(std::string_view style);
// The size in points of new texts, labels and the text input.
inline int text_size(int thickness) { return thickness + 10 > 14 ? thickness + 10 : 14; }

// The colour one-click recolour applies: the current colour right after a pick (or when the last recolour
// colour is not a preset), else the preset after the last one, wrapping round.
std::string next_recolor_color(bool color_changed, const std::optional<std::string>& last_color,
                               const std::string& current_color);

}  // namespace qv
