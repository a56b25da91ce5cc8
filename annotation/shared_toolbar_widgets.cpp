// The shared toolbar's widgets: its window, buttons and section icons, their tooltips, and the drop-downs with
// their swatches. What they show and where the toolbar stands is kept in shared_toolbar_state.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "annotation/annotation_engine.h"
#include "annotation/annotation_tools.h"
#include "annotation/shared_toolbar_state.h"
#include "annotation/toolbar_look.h"

namespace qv {
namespace {

using namespace toolbar_look;

struct ToolButton {
  const char* tool;
  const char* text;
  const char* tooltip;
};

constexpr ToolButton kCalloutTools[] = {{"auto_rect", "▭↙", "一键矩形(Q)"},
                                        {"auto_ellipse", "○↙", "一键椭圆(W)"},
                                        {"auto_num", "①↙", "序号标记(N)"},
                                        {"recolor", "调", "一键调色(C)"}};
constexpr ToolButton kShapeTools[] = {
    {"rect", "▭", "矩形(R)"}, {"ellipse", "○", "椭圆(E)"}, {"line", "╱", "线条(L)"}, {"arrow", "→", "箭头(A)"}};
constexpr ToolButton kStrokeTools[] = {{"pencil", "✎", "铅笔(P)"}, {"marker", "▮", "马克笔(M)"}};

int floor_half(int v) { return static_cast<int>(std::floor(v / 2.0)); }

tk::Arg font(const char* family, int size) { return tk::Arg{family, size}; }

}  // namespace

std::string SharedToolbarState::_new_path(const std::string& parent) {
  return parent + ".w" + std::to_string(++next_path_);
}

void SharedToolbarState::_build(AnnotationEngine& builder) {
  commands_ = std::make_unique<tk::CommandSet>(*tk_);
  const std::string tb = ".qv_annot_toolbar" + std::to_string(++next_path_);
  tk_->call({"toplevel", tb, "-background", kBarBg, "-borderwidth", 0, "-highlightthickness", 0});
  tk_->eval({"wm", "withdraw", tb});
  tk_->eval({"wm", "overrideredirect", tb, 1});
  tk_->eval({"wm", "attributes", tb, "-topmost", 1});
  _shared_toolbar_win = tb;
  toolbar_id_ = 0;
  const std::string bar = tb + ".bar";
  tk_->call({"frame", bar, "-background", kBarBg, "-borderwidth", 0, "-highlightthickness", 1,
             "-highlightbackground", kLine, "-highlightcolor", kLine});
  tk_->call({"pack", bar, "-fill", "x"});
  _add_grip(bar);
  _add_action_buttons(bar);
  _add_sep(bar);
  _add_tool_buttons(bar);
  _add_sep(bar);
  for (const auto& [key, tooltip] : {std::pair{"color", "色块"}, {"thickness", "粗细"}, {"dash", "线性"}}) {
    const std::string k = key;
    const std::string icon = _add_icon(bar, [this, k] { _toggle_expand_section(k); });
    _draw_section_icon(icon, k);
    _bind_tooltip(icon, tooltip, true);
    _shared_section_toggle_btns[k] = icon;
  }
  _add_sep(bar);
  _add_history_buttons(bar);
  _add_swatch_commands();
  _shared_thickness_var = builder.thickness();
  _shared_dash_var = builder.dash_style();
  tk_->eval({"update", "idletasks"});
}

void SharedToolbarState::_add_grip(const std::string& bar) {
  const std::string grip = _new_path(bar);
  tk_->call({"label", grip, "-text", "≡", "-background", "#3A3A3A", "-foreground", kFrame, "-font",
             font(kSymbolFont, 10), "-width", 2, "-pady", 4, "-cursor", "fleur"});
  tk_->call({"pack", grip, "-side", "left", "-padx", tk::Arg{2, 0}, "-pady", 0});
  auto at_pointer = [this](void (SharedToolbarState::*handler)(int, int)) {
    return commands_->add([this, handler](const std::vector<std::string>& a) {
      if (a.size() == 2) (this->*handler)(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()));
      return std::string();
    });
  };
  tk_->eval({"bind", grip, "<ButtonPress-1>", tk::Arg{at_pointer(&SharedToolbarState::_on_grip_press), "%X", "%Y"}});
  tk_->eval({"bind", grip, "<B1-Motion>", tk::Arg{at_pointer(&SharedToolbarState::_on_grip_motion), "%X", "%Y"}});
  tk_->eval({"bind", grip, "<ButtonRelease-1>", commands_->add([this] { _on_grip_release(); })});
  _bind_tooltip(grip, "拖动移动工具栏", false);
}

void SharedToolbarState::_add_action_buttons(const std::string& bar) {
  const struct {
    const char* text;
    const char* tooltip;
    const char* action;
  } actions[] = {{"译", "翻译(F)", "translate"}, {"换", "切换(G)", "toggle"}, {"识", "识别(D)", "recognize"}};
  for (const auto& a : actions) {
    const std::string action = a.action;
    const std::string b = _add_button(bar, a.text, kTextFont, 3, kBarBg, kActionText, [this, action] {
      _dispatch("_exec_action", [action](AnnotationEngine& e) { e._exec_action(action); });
    });
    _bind_tooltip(b, a.tooltip, false);
  }
  _shared_penetrate_btn = _add_button(bar, "透", kTextFont, 3, kBarBg, kActionText, [this] {
    _dispatch("_toggle_penetrate", [](AnnotationEngine& e) { e._toggle_penetrate(); });
  });
  _bind_tooltip(_shared_penetrate_btn, "穿透(X)", false);
}

void SharedToolbarState::_add_tool_buttons(const std::string& bar) {
  auto tool_button = [&](const ToolButton& t) {
    const std::string tool = t.tool;
    const bool recolor = tool == "recolor";
    const std::string b =
        _add_button(bar, t.text, kSymbolFont, 3, kBarBg, recolor ? kRecolorText : kText, [this, tool, recolor] {
          if (recolor) _dispatch("_recolor_all", [](AnnotationEngine& e) { e._recolor_all(); });
          else _dispatch("set_tool", [tool](AnnotationEngine& e) { e.set_tool(tool); });
        });
    _bind_tooltip(b, t.tooltip, false);
    _shared_tool_buttons[tool] = b;
  };
  for (const auto& t : kCalloutTools) tool_button(t);
  _add_sep(bar);
  for (const auto& t : kShapeTools) tool_button(t);
  _add_sep(bar);
  for (const auto& t : kStrokeTools) tool_button(t);

  const std::string text_tool =
      _add_icon(bar, [this] { _dispatch("set_tool", [](AnnotationEngine& e) { e.set_tool("text"); }); });
  tk_->eval({text_tool, "create", "rectangle", 2, 2, 24, 24, "-outline", kFrame, "-width", 1, "-fill", "", "-tags",
             "frame"});
  tk_->eval({text_tool, "create", "text", 13, 13, "-text", "T", "-fill", kText, "-font", font(kSymbolFont, 10),
             "-tags", "glyph"});
  _bind_tooltip(text_tool, "文字(T)", true);
  _shared_tool_buttons["text"] = text_tool;
  tool_button({"select", "⤒", "选择(S)"});
}

void SharedToolbarState::_add_history_buttons(const std::string& bar) {
  const struct {
    const char* text;
    const char* tooltip;
    const char* name;
    void (*command)(AnnotationEngine&);
  } buttons[] = {{"↩", "撤销(Ctrl+Z)", "undo", [](AnnotationEngine& e) { e.undo(); }},
                 {"↪", "重做(Ctrl+Y)", "redo", [](AnnotationEngine& e) { e.redo(); }},
                 {"⌫", "清除", "clear_all", [](AnnotationEngine& e) { e.clear_all(); }},
                 {"⏹", "停止标注(Enter)", "deactivate", [](AnnotationEngine& e) { e.deactivate(false); }}};
  for (const auto& b : buttons) {
    const std::string name = b.name;
    const auto command = b.command;
    const std::string path =
        _add_button(bar, b.text, kSymbolFont, 2, kHistoryBg, kText, [this, name, command] { _dispatch(name, command); });
    _bind_tooltip(path, b.tooltip, false);
  }
}

// The drop-downs' swatches pass their value to one command per section, made once per toolbar.
void SharedToolbarState::_add_swatch_commands() {
  color_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    const std::string colour = a[0];
    _dispatch("_on_color_click", [colour](AnnotationEngine& e) { e._on_color_click(colour); });
    _collapse_expand();
    return std::string();
  });
  thickness_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    const int value = std::atoi(a[0].c_str());
    _shared_thickness_var = value;
    _dispatch("set_thickness", [value](AnnotationEngine& e) { e.set_thickness(value); });
    _collapse_expand();
    return std::string();
  });
  dash_cmd_ = commands_->add([this](const std::vector<std::string>& a) {
    if (a.empty()) return std::string();
    const std::string style = a[0];
    _shared_dash_var = style;
    _dispatch("set_dash_style", [style](AnnotationEngine& e) { e.set_dash_style(style); });
    _collapse_expand();
    return std::string();
  });
}

std::string SharedToolbarState::_add_button(const std::string& bar, const std::string& text, const char* font_family,
                                            int width, const char* background, const char* foreground,
                                            const std::function<void()>& on_click) {
  const std::string b = _new_path(bar);
  // The inner padding is given because Tk's X11 default (3 mm) would make every button twice as wide.
  tk_->call({"button", b, "-text", text, "-width", width, "-height", 1, "-font", font(font_family, 10), "-relief",
             "flat", "-borderwidth", 0, "-highlightthickness", 0, "-padx", 1, "-pady", 1, "-background", background,
             "-foreground", foreground, "-activebackground", kLine, "-activeforeground", "white", "-command",
             commands_->add(on_click)});
  tk_->call({"pack", b, "-side", "left", "-padx", 1, "-pady", 4});
  return b;
}

void SharedToolbarState::_add_sep(const std::string& parent) {
  const std::string sep = _new_path(parent);
  tk_->call({"frame", sep, "-width", 1, "-background", kLine});
  tk_->call({"pack", sep, "-side", "left", "-fill", "y", "-padx", 4, "-pady", 6});
}

std::string SharedToolbarState::_add_icon(const std::string& bar, const std::function<void()>& on_press) {
  const std::string icon = _new_path(bar);
  tk_->call({"canvas", icon, "-width", 26, "-height", 26, "-background", kBarBg, "-highlightthickness", 0,
             "-borderwidth", 0, "-cursor", "hand2"});
  tk_->call({"pack", icon, "-side", "left", "-padx", 1, "-pady", 3});
  tk_->eval({"bind", icon, "<ButtonPress-1>", commands_->add(on_press)});
  return icon;
}

void SharedToolbarState::_draw_section_icon(const std::string& icon, const std::string& key) {
  if (key == "color") {
    tk_->eval({icon, "create", "oval", 4, 4, 22, 22, "-fill", kLine, "-outline", kFrame, "-width", 1});
    for (const auto& [start, colour] : {std::pair{90, "#FF4444"}, {210, "#44FF44"}, {330, "#4488FF"}})
      tk_->eval({icon, "create", "arc", 5, 5, 21, 21, "-start", start, "-extent", 120, "-style", "pieslice", "-fill",
                 colour, "-outline", ""});
    tk_->eval({icon, "create", "oval", 10, 10, 16, 16, "-fill", kBarBg, "-outline", kFrame, "-width", 1});
  } else if (key == "thickness") {
    for (const auto& [y, w] : {std::pair{8, 1}, {13, 2}, {19, 3}})
      tk_->eval({icon, "create", "line", 5, y, 21, y, "-fill", kText, "-width", w});
  } else {
    tk_->eval({icon, "create", "line", 5, 8, 21, 8, "-fill", kText, "-width", 1});
    tk_->eval({icon, "create", "line", 5, 13, 21, 13, "-fill", kText, "-width", 1, "-dash", tk::Arg{4, 3}});
    tk_->eval({icon, "create", "line", 5, 19, 21, 19, "-fill", kText, "-width", 1, "-dash", tk::Arg{1, 3}});
  }
}

// ---- tooltips ----

void SharedToolbarState::_bind_tooltip(const std::string& widget, const std::string& text, bool is_canvas) {
  const std::string enter = commands_->add([this, widget, text] { _show_tooltip(widget, text); });
  const std::string leave = commands_->add([this] { _hide_tooltip(); });
  tk_->eval({"bind", widget, "<Enter>", enter});
  tk_->eval({"bind", widget, "<Leave>", leave});
  if (!is_canvas) return;
  tk_->eval({widget, "bind", "all", "<Enter>", enter});
  tk_->eval({widget, "bind", "all", "<Leave>", leave});
}

void SharedToolbarState::_show_tooltip(const std::string& widget, const std::string& text) {
  if (!toolbar_exists()) return;
  const std::string label = _shared_toolbar_win + ".tip.l";
  if (!_exists(_tooltip_win)) {
    _tooltip_win = _shared_toolbar_win + ".tip";
    if (!tk_->eval({"toplevel", _tooltip_win}).ok) return;
    tk_->eval({"wm", "withdraw", _tooltip_win});
    tk_->eval({"wm", "overrideredirect", _tooltip_win, 1});
    tk_->eval({"wm", "attributes", _tooltip_win, "-topmost", 1});
    tk_->eval({"label", label, "-background", "#FFFFDD", "-foreground", "#333333", "-font", font(kTextFont, 9),
               "-padx", 4, "-pady", 2, "-justify", "left"});
    tk_->eval({"pack", label});
  }
  tk_->eval({label, "configure", "-text", text});
  tk_->eval({"update", "idletasks"});
  auto num = [&](const char* what, const std::string& path) {
    return std::atoi(tk_->eval({"winfo", what, path}).value.c_str());
  };
  const int tw = num("reqwidth", _tooltip_win), th = num("reqheight", _tooltip_win);
  const int x = num("rootx", widget) + floor_half(num("width", widget)) - floor_half(tw);
  const int y = num("rooty", _shared_toolbar_win) - th;
  tk_->eval({"wm", "geometry", _tooltip_win, position_text(x, y)});
  tk_->eval({"wm", "deiconify", _tooltip_win});
  tk_->eval({"raise", _tooltip_win});
}

void SharedToolbarState::_hide_tooltip() {
  if (_exists(_tooltip_win)) tk_->eval({"wm", "withdraw", _tooltip_win});
}

// ---- drop-downs ----

void SharedToolbarState::_toggle_expand_section(const std::string& section_key) {
  if (!toolbar_exists()) return;
  if (_expanded_section == section_key) {
    _collapse_expand();
    return;
  }
  _collapse_expand();
  const auto icon = _shared_section_toggle_btns.find(section_key);
  if (icon == _shared_section_toggle_btns.end()) return;
  _expanded_section = section_key;
  auto num = [&](const char* what, const std::string& path) {
    return std::atoi(tk_->eval({"winfo", what, path}).value.c_str());
  };
  const int bx = num("rootx", icon->second), by = num("rooty", icon->second);
  const int bh = num("height", icon->second), bw = num("width", icon->second);

  const std::string popup = _new_path(_shared_toolbar_win);
  tk_->call({"toplevel", popup, "-background", kLine, "-borderwidth", 0, "-highlightthickness", 0});
  tk_->eval({"wm", "withdraw", popup});
  tk_->eval({"wm", "overrideredirect", popup, 1});
  tk_->eval({"wm", "attributes", popup, "-topmost", 1});
  _shared_dropdown_win = popup;
  const std::string inner = popup + ".in";
  tk_->call({"frame", inner, "-background", kDropdownBg, "-borderwidth", 0});
  tk_->call({"pack", inner, "-padx", 1, "-pady", 1});
  if (section_key == "color") _populate_color_dropdown(inner);
  else if (section_key == "thickness") _populate_thickness_dropdown(inner);
  else _populate_dash_dropdown(inner);

  tk_->eval({"update", "idletasks"});
  const int pw = num("reqwidth", popup);
  tk_->eval({"wm", "geometry", popup, position_text(std::max(0, bx + floor_half(bw - pw)), by + bh + 15)});
  tk_->eval({"wm", "deiconify", popup});
  tk_->eval({"bind", popup, "<FocusOut>", commands_->add([this] { _schedule_collapse(); })});
  tk_->eval({"focus", "-force", popup});
  _update_section_toggle_highlight();
}

std::string SharedToolbarState::_add_swatch_row(const std::string& popup) {
  const std::string row = _new_path(popup);
  tk_->call({"frame", row, "-background", kDropdownBg, "-padx", 6, "-pady", 6});
  tk_->call({"pack", row});
  return row;
}

std::string SharedToolbarState::_add_swatch(const std::string& row, int w, int h, bool current,
                                            const char* plain_background, const tk::Arg& on_press) {
  const std::string swatch = _new_path(row);
  tk_->call({"canvas", swatch, "-width", w, "-height", h, "-background", current ? kCurrentBg : plain_background,
             "-highlightthickness", 1, "-highlightbackground", current ? kFrame : kLine, "-highlightcolor",
             current ? kFrame : kLine, "-borderwidth", 0, "-cursor", "hand2"});
  tk_->call({"pack", swatch, "-side", "left", "-padx", 1, "-pady", 1});
  tk_->eval({"bind", swatch, "<ButtonPress-1>", on_press});
  return swatch;
}

void SharedToolbarState::_populate_color_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  const std::string current = _shared_toolbar_engine ? _shared_toolbar_engine->color() : "";
  for (const char* colour : PRESET_COLORS) {
    const std::string swatch = _add_swatch(row, 12, 20, false, colour, tk::Arg{color_cmd_, colour});
    tk_->eval({swatch, "configure", "-background", colour, "-highlightbackground",
               current == colour ? kFrame : kLine});
    _shared_color_indicators[colour] = swatch;
  }
}

void SharedToolbarState::_populate_thickness_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  const int current = _shared_toolbar_engine ? _shared_toolbar_engine->thickness() : 0;
  for (int value : PRESET_THICKNESSES) {
    const std::string swatch =
        _add_swatch(row, 20, 20, value == current, kDropdownBg, tk::Arg{thickness_cmd_, value});
    tk_->eval({swatch, "create", "line", 4, 10, 16, 10, "-fill", kText, "-width", value});
  }
}

void SharedToolbarState::_populate_dash_dropdown(const std::string& popup) {
  const std::string row = _add_swatch_row(popup);
  const std::string current = _shared_toolbar_engine ? _shared_toolbar_engine->dash_style() : "";
  for (const char* style : DASH_STYLE_NAMES) {
    const std::string swatch = _add_swatch(row, 20, 20, current == style, kDropdownBg, tk::Arg{dash_cmd_, style});
    const std::string s = style;
    const tk::Arg dash = s == "dash" ? tk::Arg{4, 3} : s == "dot" ? tk::Arg{1, 3} : tk::Arg::list(std::vector<tk::Arg>{});
    tk_->eval({swatch, "create", "line", 4, 10, 16, 10, "-fill", kText, "-width", 2, "-dash", dash});
  }
}

}  // namespace qv
