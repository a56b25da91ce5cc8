#pragma once
// Texts a float's commands show or put on the clipboard: the translations in reading order, menu labels, hints,
// console lines, the proposed file name, and the annotation tools with their key settings.
#include <ctime>
#include <string>
#include <vector>

#include "settings/config.h"
#include "screenshot/overlay_text.h"

namespace qv {

// The results ordered by the top of their boxes; equal tops keep their order of arrival.
std::vector<OverlayText> sorted_by_top(const std::vector<OverlayText>& results);
// Their texts in that order, one per line, without a final line feed.
std::string joined_by_top(const std::vector<OverlayText>& results);

// "{n}. " and the first 40 characters, "..." when there were more.
std::string menu_entry_label(size_t n, const std::string& text);
// "已复制：" and the first 30 characters ("..." when there were more); without a text the selection hint.
std::string copy_hint_text(const std::string* copied);
// The console line of a copied text; its dots always follow.
std::string copied_console_line(const std::string& text);
// "Quorvantis_YYYYmmdd_HHMMSS.png" for a local time.
std::string proposed_file_name(const std::tm& local);

// The twelve annotation tools in toolbar order, the settings key of each float key and the menu label.
struct AnnotationTool {
  const char* tool;
  Key<std::string> key;
  const char* label;
};
const std::vector<AnnotationTool>& annotation_tools();
// The key a setting binds with Alt: the part after the last "+", or the whole value.
std::string tool_key_name(const std::string& setting);
// The Tk event sequences of Alt plus that key: a letter in both cases, a digit as a key (not a mouse button),
// F1 to F12, space, enter, tab and backspace by their keysyms; none for anything else.
std::vector<std::string> tool_key_sequences(const std::string& name);

}  // namespace qv
