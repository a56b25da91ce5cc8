/*
 * Makes the strings a float shows, copies or proposes, and turns key names into Tk event patterns.
 * Overlay results are put in order from top to bottom, and long texts are shortened by head().
 * tool_key_name() takes the key out of a hotkey setting, and tool_key_sequences() gives the
 * patterns for such a key.
 */
#include "screenshot/float_texts.h"

#include <algorithm>

#include "common/utf8.h"

namespace qv {
namespace {

// Counts code points, not bytes, so a Chinese character is never cut in the middle. `longer` must
// not be null.
std::string head(const std::string& text, size_t n, bool* longer) {
  const std::u32string s = utf8::decode(text);
  *longer = s.size() > n;
  return utf8::encode(std::u32string_view(s).substr(0, n));
}

}  // namespace

std::vector<OverlayText> sorted_by_top(const std::vector<OverlayText>& results) {
  std::vector<OverlayText> sorted = results;
  // Stable, so results with the same top keep the order they came in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  return sorted;
}

std::string joined_by_top(const std::vector<OverlayText>& results) {
  std::string out;
  // The line break depends on what is in `out` so far, so empty texts at the start leave no blank
  // lines.
  for (const auto& r : sorted_by_top(results)) out += (out.empty() ? "" : "\n") + r.text;
  return out;
}

std::string menu_entry_label(size_t n, const std::string& text) {
  bool longer = false;
  const std::string h = head(text, 40, &longer);
  return std::to_string(n) + ". " + h + (longer ? "..." : "");
}

// A null pointer selects the hint for a text that is selected but not yet copied.
std::string copy_hint_text(const std::string* copied) {
  if (!copied) return "已选中，Ctrl+C复制";
  bool longer = false;
  const std::string h = head(*copied, 30, &longer);
  return "已复制：" + h + (longer ? "..." : "");
}

std::string copied_console_line(const std::string& text) {
  bool longer = false;
  return "[截图翻译] 已复制: " + head(text, 30, &longer) + "...";
}

std::string proposed_file_name(const std::tm& local) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  return std::string("Quorvantis_") + stamp + ".png";
}

const std::vector<AnnotationTool>& annotation_tools() {
  static const std::vector<AnnotationTool> tools{
      {"auto_rect", cfg::HOTKEY_SS_AUTO_RECT, "标矩(Q)"}, {"auto_ellipse", cfg::HOTKEY_SS_AUTO_ELLIPSE, "标椭(W)"},
      {"auto_num", cfg::HOTKEY_SS_AUTO_NUM, "序号(N)"},   {"recolor", cfg::HOTKEY_SS_RECOLOR, "调色(C)"},
      {"rect", cfg::HOTKEY_SS_RECT, "矩形(R)"},           {"ellipse", cfg::HOTKEY_SS_ELLIPSE, "椭圆(E)"},
      {"line", cfg::HOTKEY_SS_LINE, "线条(L)"},           {"arrow", cfg::HOTKEY_SS_ARROW, "箭头(A)"},
      {"pencil", cfg::HOTKEY_SS_PENCIL, "铅笔(P)"},       {"marker", cfg::HOTKEY_SS_MARKER, "马克笔(M)"},
      {"text", cfg::HOTKEY_SS_TEXT, "文字(T)"},           {"select", cfg::HOTKEY_SS_SELECT, "选择(S)"}};
  return tools;
}

std::string tool_key_name(const std::string& setting) {
  // "alt+q" gives "q"; a setting without a plus is taken whole, and one that ends in a plus gives
  // an empty name, which has no sequences.
  const size_t plus = setting.rfind('+');
  return plus == std::string::npos ? setting : setting.substr(plus + 1);
}

std::vector<std::string> tool_key_sequences(const std::string& name) {
  const std::string key = utf8::ascii_lower(name);
  // Tk keysyms are case-sensitive, and Shift or Caps Lock turns q into Q, so a letter needs both
  // patterns.
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
    return {"<Alt-" + key + ">", "<Alt-" + utf8::ascii_upper(key) + ">"};
  // "Key-" is needed because Tk reads a bare digit, as in <Alt-1>, as a mouse button.
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return {"<Alt-Key-" + key + ">"};
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
      key.find_first_not_of("0123456789", 1) == std::string::npos) {
    // At most two digits get here, so stoi cannot overflow; "f13" passes the test above but falls
    // through to the empty result.
    const int n = std::stoi(key.substr(1));
    if (n >= 1 && n <= 12) return {"<Alt-F" + std::to_string(n) + ">"};
  }
  static const std::pair<const char*, const char*> named[] = {
      {"space", "space"}, {"enter", "Return"}, {"tab", "Tab"}, {"backspace", "BackSpace"}};
  for (const auto& [setting, keysym] : named)
    if (key == setting) return {std::string("<Alt-") + keysym + ">"};
  // An unknown key gives an empty list rather than a pattern Tk would reject.
  return {};
}

}  // namespace qv
