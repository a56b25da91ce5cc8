#pragma once
// The shared toolbar's colours and fonts, and the position form its windows are placed with: one look for the
// widgets that are built and for the marks that change on them.
#include <string>

namespace qv::toolbar_look {

inline constexpr const char* kBarBg = "#2D2D2D";
inline constexpr const char* kLine = "#555555";
inline constexpr const char* kFrame = "#888888";
inline constexpr const char* kCurrentBg = "#3C3C3C";
inline constexpr const char* kText = "#E0E0E0";
inline constexpr const char* kRecolorText = "#FFD700";
inline constexpr const char* kActionText = "#4FC3F7";
inline constexpr const char* kHistoryBg = "#444444";
inline constexpr const char* kDropdownBg = "#333333";
inline constexpr const char* kSymbolFont = "Segoe UI Symbol";
inline constexpr const char* kTextFont = "Microsoft YaHei";

// "+X+Y", as `wm geometry` takes a position.
inline std::string position_text(int x, int y) { return "+" + std::to_string(x) + "+" + std::to_string(y); }

}  // namespace qv::toolbar_look
