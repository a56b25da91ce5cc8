#pragma once
// Texts and colours of the main window's status line and switch, kept apart from the widgets so tests can check them.
#include <string>

namespace qv::main_window {

inline constexpr const char* kBG = "#f0f4f8";
inline constexpr const char* kCARD = "#ffffff";
inline constexpr const char* kACCENT = "#4a90d9";
inline constexpr const char* kCYAN = "#2196F3";
inline constexpr const char* kGREEN = "#4caf50";
inline constexpr const char* kTEXT = "#333333";
inline constexpr const char* kTEXT2 = "#666666";
inline constexpr const char* kBTN = "#e8edf2";

struct StatusLook {
  const char* text;
  const char* colour;
};

inline StatusLook status_look(bool enabled) {
  return enabled ? StatusLook{"● 已开启", "#4caf50"} : StatusLook{"○ 已关闭", "#ef5350"};
}
inline constexpr StatusLook kRecognizing{"识别中...", "#2196f3"};

struct SwitchLook {
  const char* text;
  const char* bg;
  const char* active_bg;
};

inline SwitchLook switch_look(bool enabled) {
  return enabled ? SwitchLook{"⏸ 关闭", "#ef5350", "#c62828"} : SwitchLook{"▶ 开启", "#4caf50", "#2E7D32"};
}

inline std::string pathway_label(const std::string& pathway) { return pathway == "mymemory" ? "MMY翻译" : "YouD翻译"; }

}  // namespace qv::main_window
