#include "panel/settings_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "common/utf8.h"
#include "panel/hotkey_rows.h"
#include "panel/popup_placement.h"
#include "panel/range_settings.h"
#include "panel/seg_buttons.h"
#include "platform/shell.h"
#include "translation/text_translator.h"

namespace qv {
namespace {

using tk::Arg;

constexpr const char* kBG = "#f0f4f8";
constexpr const char* kACCENT = "#4a90d9";
constexpr const char* kCYAN = "#2196F3";
constexpr const char* kTEXT = "#333333";
constexpr const char* kTEXT2 = "#666666";
constexpr const char* kTEXT3 = "#999999";
constexpr const char* kINPUT = "#f5f5f5";
constexpr const char* kBORDER = "#d0d7de";
constexpr const char* kBTN = "#e8edf2";
constexpr const char* kFAILED = "#E53935";

// kWidth is also the width given to the scrolling column, so the rows fill the window exactly.
constexpr int kWidth = 380, kHeight = 540;

// Tcl variables behind the two widgets that need one; at most one settings window exists.
constexpr const char* kDomainVar = "::qv_settings_domain";
constexpr const char* kAutostartVar = "::qv_settings_autostart";

struct Choice {
  const char* label;
  const char* value;
};
constexpr Choice kDomains[] = {
    {"通用", "general"}, {"计算机", "computers"}, {"医学", "medicine"}, {"金融", "finance"}, {"游戏", "game"}};
constexpr Choice kColours[] = {{"红色", "#E53935"}, {"蓝色", "#2196F3"}, {"粉色", "#FF69B4"}};

Arg yahei(int size, bool bold = false) {
  return bold ? Arg{"Microsoft YaHei", size, "bold"} : Arg{"Microsoft YaHei", size};
}

// Leaves each option's width at 0, so the width in the group's SegStyle applies.
std::vector<SegOption> options(std::initializer_list<Choice> choices) {
  std::vector<SegOption> out;
  for (const auto& c : choices) out.push_back({c.label, c.value});
  return out;
}

// Text without a leading number yields 0 rather than an error, which suits the Tk replies and
// wheel deltas read here. Typed entries go through the stricter parsers of the range settings
// instead.
int to_int(const std::string& s) { return std::atoi(s.c_str()); }

// The label whose colour equals the setting exactly; red otherwise.
std::string selected_colour(const std::string& fg) {
  for (const auto& c : kColours)
    if (fg == c.value) return c.value;
  return kColours[0].value;
}

// Any stored value other than "mymemory" shows as "youdao", so one of the two buttons is selected
// whatever the configuration holds.
std::string pathway_choice(const std::string& pathway) { return pathway == "mymemory" ? "mymemory" : "youdao"; }

// A stored value missing from the table shows the first label; the setting itself is left
// unchanged.
std::string domain_label(const std::string& value) {
  for (const auto& d : kDomains)
    if (value == d.value) return d.label;
  return kDomains[0].label;
}

// The frame a window manager gives the main window, as it will give this one: "wm geometry" holds the frame's
// corner, "winfo rootx/rooty" the window's. Its lower edge is taken as wide as its sides.
FrameEdges main_window_frame(tk::Interp& tk) {
  if (tk.eval({"winfo", "ismapped", "."}).value != "1") return {};
  int w = 0, h = 0, x = 0, y = 0;
  if (std::sscanf(tk.call({"wm", "geometry", "."}).c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4) return {};
  const int side = std::clamp(to_int(tk.call({"winfo", "rootx", "."})) - x, 0, 50);
  const int top = std::clamp(to_int(tk.call({"winfo", "rooty", "."})) - y, 0, 100);
  return {side, top, side, side};
}

}  // namespace

// Everything built with one settings window; it lives as long as the window.
class SettingsView {
 public:
  SettingsView(tk::Interp& tk, SettingsHost& host, const AutoStart& autostart, std::function<void()> on_closed);
  ~SettingsView();
  bool exists() const;
  void bring_forward();

 private:
  void build_window();
  void build_scroll_area();
  void section(const std::string& title);
  std::string row(const std::string& id, const std::string& label, bool wide);
  std::unique_ptr<SegButtons> key_seg(const std::string& ctl, Key<std::string> key, std::vector<SegOption> opts,
                                      SegStyle style = {});
  std::string small_label(const std::string& path, const std::string& text);
  std::string entry(const std::string& path);
  std::string ok_button(const std::string& path, std::function<void()> command);
  void build_translation_section();
  void build_recognition_section();
  void build_display_section();
  void build_about_section();

  void _change_translation_pathway(const std::string& pathway);
  void use_pathway(const std::string& pathway);
  void choose_domain(const std::string& value);
  void choose_preset(const std::string& key);
  void apply_typed_size();
  void apply_typed_extension();
  void step_font(int delta);
  void _restore_defaults();
  void toggle_autostart();
  void open_about(const char* file);
  void close();
  void save();

  void show_all_rows();
  void show_domain();
  void show_size();
  void show_total();
  void show_extension();
  void show_font();
  void set_entry(const std::string& path, int value);
  std::string entry_text(const std::string& path) { return tk_.call({path, "get"}); }

  void bind_wheel();
  void unbind_wheel();
  void wheel(int delta);
  void check_scroll_hint(bool with_view_rule);

  tk::Interp& tk_;
  SettingsHost& host_;
  Config& config_;
  const AutoStart& autostart_;
  std::function<void()> on_closed_;
  tk::CommandSet commands_;
  tk::TimerSet timers_;
  std::string win_ = SettingsWindow::kPath;
  std::string canvas_, body_, hint_, save_status_;
  std::string wheel_command_;
  bool wheel_bound_ = false;
  int sections_ = 0;
  std::string domain_button_, width_entry_, height_entry_, size_label_, extension_entry_, total_label_;
  std::string font_figure_, font_preview_;
  std::unique_ptr<SegButtons> pathway_, indicator_, preset_, extend_, colour_, position_, display_, mask_,
      interact_, close_action_;
  std::unique_ptr<HotkeyRows> hotkeys_;
};

SettingsView::SettingsView(tk::Interp& tk, SettingsHost& host, const AutoStart& autostart,
                           std::function<void()> on_closed)
    : tk_(tk), host_(host), config_(host.config()), autostart_(autostart), on_closed_(std::move(on_closed)),
      commands_(tk), timers_(tk) {
  build_window();
  build_scroll_area();
  build_translation_section();
  build_recognition_section();
  build_display_section();
  section("热键配置");
  hotkeys_ = std::make_unique<HotkeyRows>(
      tk_, commands_, config_, win_, body_, [this] { save(); }, [this] { host_.refresh_hotkey_display(); });
  build_about_section();
  timers_.after(200, [this] { check_scroll_hint(false); });
  timers_.after(500, [this] { check_scroll_hint(false); });
}

SettingsView::~SettingsView() {
  timers_.cancel_all();
  if (wheel_bound_) unbind_wheel();
  // After close() the window is already gone. Tk's destroy ignores a path that does not exist, so
  // the same line serves both a closed window and a view dropped while still open.
  tk_.eval({"destroy", win_});
}

// Asks Tk instead of keeping a flag, so a window that was destroyed by some other route also
// counts as gone.
bool SettingsView::exists() const {
  const auto r = tk_.eval({"winfo", "exists", win_});
  return r.ok && r.value == "1";
}

void SettingsView::bring_forward() {
  // A minimised window would stay out of sight: back to normal first. Then lifted above the others once; it no
  // longer stays on top afterwards. A window manager puts a window back where it stood in the stack when it
  // leaves the top layer, so the raise is what brings it forward there.
  tk_.call({"wm", "deiconify", win_});
  tk_.call({"wm", "attributes", win_, "-topmost", 1});
  tk_.call({"wm", "attributes", win_, "-topmost", 0});
  tk_.call({"raise", win_});
  tk_.call({"focus", "-force", win_});
}

void SettingsView::build_window() {
  tk_.call({"toplevel", win_, "-background", kBG});
  tk_.call({"wm", "title", win_, "⚙ 设置"});
  tk_.call({"wm", "resizable", win_, 0, 0});
  tk_.call({"wm", "attributes", win_, "-topmost", 1});
  // On a short screen the window is cut to the work area; its column scrolls, the bottom bar stays in reach.
  const Rect at = fitted_on_primary(platform::monitors(tk_.x_display()), kWidth, kHeight, main_window_frame(tk_));
  tk_.call({"wm", "geometry", win_, tk::geometry(at.width, at.height, at.left, at.top)});
  tk_.call({"wm", "protocol", win_, "WM_DELETE_WINDOW", commands_.add([this] { close(); })});

  const std::string bar = win_ + ".bottom";
  tk_.call({"frame", bar, "-height", 42, "-background", kBG});
  tk_.call({"pack", bar, "-side", "bottom", "-fill", "x"});
  tk_.call({"pack", "propagate", bar, 0});
  tk_.call({"button", bar + ".restore", "-text", "↺ 恢复默认", "-font", yahei(9), "-foreground", kTEXT2,
            "-background", kBTN, "-padx", 10, "-pady", 3, "-relief", "flat", "-borderwidth", 0,
            "-highlightthickness", 0, "-cursor", "hand2", "-command", commands_.add([this] { _restore_defaults(); })});
  tk_.call({"pack", bar + ".restore", "-side", "right", "-padx", Arg{0, 12}, "-pady", 6});
  save_status_ = bar + ".status";
  tk_.call({"label", save_status_, "-font", yahei(8), "-foreground", kFAILED, "-background", kBG, "-justify",
            "left", "-anchor", "w", "-wraplength", 250});
  tk_.call({"pack", save_status_, "-side", "left", "-padx", Arg{12, 0}});
}

// A failed save says so here, where the user acted, and the rows go back to what the file really holds.
void SettingsView::save() {
  if (config_.save_user_config()) {
    tk_.call({save_status_, "configure", "-text", ""});
    return;
  }
  tk_.call({save_status_, "configure", "-text", "保存设置失败: " + utf8::prefix(config_.save_error(), 60)});
  config_.restore_stored_values();
  show_all_rows();
}

void SettingsView::build_scroll_area() {
  canvas_ = win_ + ".scroll";
  body_ = canvas_ + ".body";
  hint_ = win_ + ".hint";
  // Tk appends the visible range to this command whenever the view changes. The arguments are
  // ignored, since the check reads the range back from the canvas itself.
  const std::string on_view = commands_.add(tk::Callback([this](const std::vector<std::string>&) {
    check_scroll_hint(true);
    return std::string();
  }));
  tk_.call({"canvas", canvas_, "-background", kBG, "-highlightthickness", 0, "-yscrollcommand", on_view});
  tk_.call({"pack", canvas_, "-side", "top", "-fill", "both", "-expand", 1});
  tk_.call({"frame", body_, "-background", kBG});
  // The whole column is one window item in the canvas, which is what lets ordinary packed widgets
  // scroll. Its width is fixed and its height follows the content.
  tk_.call({canvas_, "create", "window", 0, 0, "-anchor", "nw", "-window", body_, "-width", kWidth});
  // The scroll region must follow the column's size as rows are added or resized; otherwise the
  // canvas would not know how far it may scroll.
  tk_.call({"bind", body_, "<Configure>", commands_.add([this] {
              tk_.call({canvas_, "configure", "-scrollregion", tk_.call({canvas_, "bbox", "all"})});
            })});

  wheel_command_ = commands_.add(tk::Callback([this](const std::vector<std::string>& args) {
    if (!args.empty()) wheel(to_int(args[0]));
    return std::string();
  }));
  tk_.call({"bind", canvas_, "<Enter>", commands_.add([this] { bind_wheel(); })});
  // Moving onto the column inside the canvas is no leaving.
  tk_.call({"bind", canvas_, "<Leave>", Arg{commands_.add(tk::Callback([this](const std::vector<std::string>& a) {
                                              // Tk replaces %d with the detail of the crossing.
                                              // NotifyInferior means the pointer went into a child
                                              // of the canvas, where the wheel must keep working.
                                              if (a.empty() || a[0] != "NotifyInferior") unbind_wheel();
                                              return std::string();
                                            })),
                                            "%d"}});

  // Created after the canvas, so it lies above it in Tk's stacking order and stays visible when
  // placed over the column.
  tk_.call({"label", hint_, "-text", "▽ 向下滚动查看更多", "-font", yahei(8), "-foreground", kTEXT3,
            "-background", kBG, "-cursor", "hand2"});
  tk_.call({"bind", hint_, "<Button-1>",
            commands_.add([this] { tk_.call({canvas_, "yview", "scroll", 3, "units"}); })});
}

// The wheel scrolls the column from anywhere in the program while the pointer is over it.
void SettingsView::bind_wheel() {
  // Binding on "all" is needed because the pointer is usually over a label or button of the
  // column, and Tk does not pass such events up to the canvas.
  tk_.call({"bind", "all", "<MouseWheel>", Arg{wheel_command_, "%D"}});
  // X11 delivers wheel turns as presses of buttons 4 and 5 without a delta, so a fixed 120 stands
  // for one notch up and -120 for one notch down.
  tk_.call({"bind", "all", "<Button-4>", Arg{wheel_command_, 120}});
  tk_.call({"bind", "all", "<Button-5>", Arg{wheel_command_, -120}});
  wheel_bound_ = true;
}

void SettingsView::unbind_wheel() {
  // An empty script deletes a binding, and deleting one that is absent is harmless. This clears
  // whatever script "all" holds for these events, not only the ones made here.
  for (const char* event : {"<MouseWheel>", "<Button-4>", "<Button-5>"}) tk_.eval({"bind", "all", event, ""});
  wheel_bound_ = false;
}

// A positive delta means the wheel turned up, while positive units move the view down, hence the
// minus sign. A delta of 240 gives -2, two units up; -120 gives 1; 60 gives 0 and is dropped.
void SettingsView::wheel(int delta) {
  const int units = -(delta / 120);  // truncated toward zero: less than one notch does not scroll
  if (units != 0) tk_.call({canvas_, "yview", "scroll", units, "units"});
}

void SettingsView::check_scroll_hint(bool with_view_rule) {
  if (!exists()) return;
  const int overflow = to_int(tk_.call({"winfo", "reqheight", body_})) - to_int(tk_.call({"winfo", "height", canvas_}));
  bool show = overflow > 5;
  if (show && with_view_rule) {
    std::istringstream view(tk_.call({canvas_, "yview"}));
    double first = 0, last = 1;
    view >> first >> last;
    show = last < 0.98;
  }
  // In the bottom bar, beside the restore button: over the column it would cover a row's buttons.
  if (show) tk_.call({"place", hint_, "-in", win_ + ".bottom", "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
  else tk_.call({"place", "forget", hint_});
}

void SettingsView::section(const std::string& title) {
  // The counter gives each heading its own widget path, ".sec1", ".sec2" and so on, with the rule
  // beneath it named after the heading.
  const std::string path = body_ + ".sec" + std::to_string(++sections_);
  tk_.call({"label", path, "-text", title, "-font", yahei(10, true), "-foreground", kACCENT, "-background", kBG});
  tk_.call({"pack", path, "-anchor", "w", "-padx", 16, "-pady", Arg{12, 0}});
  tk_.call({"frame", path + "_line", "-height", 1, "-background", kBORDER});
  tk_.call({"pack", path + "_line", "-fill", "x", "-padx", 16, "-pady", Arg{2, 4}});
}

// Makes one labelled row and returns the path of its empty control frame, which the caller fills.
// The row uses grid while callers pack into the inner frame, because Tk does not let both managers
// work in the same parent. A wide row starts its controls at the left of a column at least 220
// pixels wide, so wide rows line up; other rows push their controls to the right edge.
std::string SettingsView::row(const std::string& id, const std::string& label, bool wide) {
  const std::string path = body_ + "." + id;
  tk_.call({"frame", path, "-background", kBG});
  tk_.call({"pack", path, "-fill", "x", "-padx", 20, "-pady", 6});
  tk_.call({"label", path + ".name", "-text", label, "-font", yahei(9), "-foreground", kTEXT, "-background", kBG});
  tk_.call({"grid", path + ".name", "-row", 0, "-column", 0, "-sticky", "w"});
  tk_.call({"frame", path + ".ctl", "-background", kBG});
  tk_.call({"grid", path + ".ctl", "-row", 0, "-column", 1, "-sticky", wide ? "w" : "e"});
  tk_.call({"grid", "columnconfigure", path, 0, "-weight", 1});
  if (wide) tk_.call({"grid", "columnconfigure", path, 1, "-minsize", 220});
  return path + ".ctl";
}

// Makes a button group tied to one string setting: it starts from the stored value, and a click
// stores and saves the new one. It suits settings with no further effect here; rows that touch
// several keys or other widgets build their SegButtons directly.
std::unique_ptr<SegButtons> SettingsView::key_seg(const std::string& ctl, Key<std::string> key,
                                                  std::vector<SegOption> opts, SegStyle style) {
  return std::make_unique<SegButtons>(
      tk_, commands_, ctl, std::move(opts), config_.get(key),
      [this, key](const std::string& value) {
        config_.set(key, value);
        save();
      },
      std::move(style));
}

// Returns the path so that callers can fill in the text later; the size and total labels start out
// empty.
std::string SettingsView::small_label(const std::string& path, const std::string& text) {
  tk_.call({"label", path, "-text", text, "-font", yahei(8), "-foreground", kTEXT3, "-background", kBG});
  tk_.call({"pack", path, "-side", "left"});
  return path;
}

// The width of 4 is only the visible size in characters and does not limit what can be typed;
// checking waits for the row's "✓".
std::string SettingsView::entry(const std::string& path) {
  tk_.call({"entry", path, "-width", 4, "-font", yahei(9), "-foreground", kTEXT, "-background", kINPUT,
            "-insertbackground", kCYAN});
  tk_.call({"pack", path, "-side", "left", "-padx", 2});
  return path;
}

std::string SettingsView::ok_button(const std::string& path, std::function<void()> command) {
  tk_.call({"button", path, "-text", "✓", "-font", yahei(9, true), "-width", 2, "-foreground", "#FFFFFF",
            "-background", kACCENT, "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0, "-cursor",
            "hand2", "-command", commands_.add(std::move(command))});
  tk_.call({"pack", path, "-side", "left", "-padx", Arg{4, 0}});
  return path;
}

void SettingsView::build_translation_section() {
  section("翻译设置");
  // Not a key_seg, because a change of pathway writes two keys and also has to reach the
  // translator and the main window.
  pathway_ = std::make_unique<SegButtons>(tk_, commands_, row("pathway", "翻译通路", true),
                                          options({{"YouD翻译", "youdao"}, {"MMY翻译", "mymemory"}}),
                                          pathway_choice(config_.get(cfg::TRANSLATION_PATHWAY)),
                                          [this](const std::string& v) { _change_translation_pathway(v); });

  const std::string ctl = row("domain", "翻译领域", false);
  domain_button_ = ctl + ".menu";
  const std::string menu = domain_button_ + ".m";
  tk_.call({"menubutton", domain_button_, "-font", yahei(9), "-width", 6, "-foreground", kTEXT,
            "-background", kINPUT, "-activebackground", kACCENT, "-highlightthickness", 0, "-relief", "flat",
            "-indicatoron", 1, "-cursor", "hand2", "-menu", menu});
  tk_.call({"menu", menu, "-tearoff", 0, "-font", yahei(9), "-activebackground", kACCENT});
  for (const auto& d : kDomains) {
    // The radio value is the label, not the stored value, because show_domain() puts the label
    // into the shared variable; the entry whose value equals it gets the mark. The stored value
    // travels in the command instead.
    tk_.call({menu, "add", "radiobutton", "-label", d.label, "-value", d.label, "-variable", kDomainVar,
              "-command", commands_.add([this, value = std::string(d.value)] { choose_domain(value); })});
  }
  show_domain();
  tk_.call({"pack", domain_button_});
}

void SettingsView::build_recognition_section() {
  section("识别设置");
  indicator_ = key_seg(row("indicator", "识别提示", true), cfg::INDICATOR_MODE,
                       options({{"提示1", "spinner"}, {"提示2", "dots"}, {"静默", "silent"}}));

  SegStyle preset_style;
  preset_style.padx = 2;
  preset_style.gap = 2;
  // A preset can write the size as well as the mode, so its clicks go to choose_preset() rather
  // than through key_seg.
  preset_ = std::make_unique<SegButtons>(
      tk_, commands_, row("preset", "范围选择", true),
      std::vector<SegOption>{{"单行", "word", 4}, {"小", "small", 2}, {"中", "medium", 2}, {"大", "large", 2},
                             {"自定义", "custom", 6}},
      config_.get(cfg::RANGE_MODE), [this](const std::string& v) { choose_preset(v); }, preset_style);

  std::string ctl = row("size", "识别范围", false);
  small_label(ctl + ".wl", "宽");
  width_entry_ = entry(ctl + ".w");
  small_label(ctl + ".hl", "高");
  height_entry_ = entry(ctl + ".h");
  size_label_ = small_label(ctl + ".label", "");
  ok_button(ctl + ".ok", [this] { apply_typed_size(); });

  SegStyle extend_style;
  extend_style.width = 8;
  extend_ = key_seg(row("extend", "范围模式", true), cfg::RANGE_EXTEND_MODE,
                    options({{"固定范围", "fixed"}, {"智能范围", "smart"}}), extend_style);

  ctl = row("extension", "智能扩展", false);
  small_label(ctl + ".each", "左右各");
  extension_entry_ = entry(ctl + ".value");
  small_label(ctl + ".px", "px");
  total_label_ = small_label(ctl + ".total", "");
  ok_button(ctl + ".ok", [this] { apply_typed_extension(); });
  // Both rows must be complete before either is filled: show_size() and show_extension() each also
  // refresh the total label, which sits in the extension row.
  show_size();
  show_extension();
}

void SettingsView::build_display_section() {
  section("显示设置");
  const std::string ctl = row("font", "字体大小", false);
  // The step is copied into the lambda under a new name because C++ before C++20 does not allow
  // capturing a structured binding directly.
  for (const auto& [name, text, delta] : {std::tuple{".minus", " - ", -1}, std::tuple{".plus", " + ", 1}}) {
    tk_.call({"button", ctl + name, "-text", text, "-font", yahei(9, true), "-width", 2, "-foreground", kTEXT,
              "-background", kBTN, "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0, "-cursor",
              "hand2", "-command", commands_.add([this, d = delta] { step_font(d); })});
  }
  font_figure_ = ctl + ".size";
  font_preview_ = ctl + ".preview";
  tk_.call({"label", font_figure_, "-width", 2, "-anchor", "center", "-font", yahei(10, true), "-foreground", kCYAN,
            "-background", kBG});
  tk_.call({"label", font_preview_, "-text", "Aa", "-background", kBG});
  // Packing is kept apart from creation so that the figure lands between the two buttons, which
  // were both created before it.
  for (const char* part : {".minus", ".size", ".plus"}) tk_.call({"pack", ctl + part, "-side", "left"});
  tk_.call({"pack", font_preview_, "-side", "left", "-padx", Arg{6, 0}});
  show_font();

  SegStyle colour_style;
  // SegStyle starts with one default look. Left in place it would make four looks for three
  // colours, and SegButtons would then use the first one for every button.
  colour_style.looks.clear();
  for (const auto& c : kColours) colour_style.looks.push_back({c.value, "#FFFFFF", kBTN, c.value});
  colour_ = std::make_unique<SegButtons>(
      tk_, commands_, row("colour", "翻译颜色", true),
      options({kColours[0], kColours[1], kColours[2]}), selected_colour(config_.get(cfg::TOOLTIP_FG)),
      [this](const std::string& v) {
        // Stored before show_font() runs, since the preview takes its colour from the
        // configuration.
        config_.set(cfg::TOOLTIP_FG, v);
        show_font();
        save();
      },
      colour_style);

  position_ = key_seg(row("position", "结果位置", true), cfg::RESULT_POSITION,
                      options({{"右侧", "right"}, {"上侧", "upper"}, {"覆盖", "overlay"}}));
  display_ = key_seg(row("display", "显示模式", true), cfg::DISPLAY_MODE,
                     options({{"透明", "transparent"}, {"遮罩", "mask"}}));
  SegStyle mask_style;
  mask_style.width = 4;
  mask_style.padx = 2;
  mask_ = key_seg(row("mask", "遮罩背景", true), cfg::MASK_BG_COLOR,
                  options({{"黑色", "black"}, {"浅灰", "lightgray"}, {"浅蓝", "lightblue"}, {"蓝色", "blue"}}),
                  mask_style);
  interact_ = key_seg(row("interact", "交互模式", true), cfg::RANGE_INTERACT_MODE,
                      options({{"自动", "auto"}, {"高亮", "highlight"}, {"标记", "dot"}}));
  close_action_ = key_seg(row("close", "关闭按钮", true), cfg::CLOSE_BUTTON_ACTION,
                          options({{"最小化到托盘", "minimize"}, {"退出程序", "exit"}}));
}

void SettingsView::build_about_section() {
  section("关于软件");
  const std::string line = body_ + ".about";
  tk_.call({"frame", line, "-background", kBG});
  tk_.call({"pack", line, "-fill", "x", "-padx", 16, "-pady", 6});
  for (const auto& [name, text, file, gap] : {std::tuple{".readme", "软件说明", "软件说明.txt", 8},
                                              std::tuple{".notice", "软件声明", "软件声明.txt", 0}}) {
    tk_.call({"button", line + name, "-text", text, "-font", yahei(9), "-foreground", kTEXT2, "-background", kBTN,
              "-activebackground", kACCENT, "-activeforeground", "#ffffff", "-relief", "flat", "-borderwidth", 0,
              "-highlightthickness", 0, "-padx", 12, "-pady", 4, "-cursor", "hand2", "-command",
              commands_.add([this, f = file] { open_about(f); })});
    tk_.call({"pack", line + name, "-side", "left", "-padx", Arg{0, gap}});
  }

  const std::string box = body_ + ".autostart";
  // The box starts from the actual autostart state, not from the AUTO_START setting, so a
  // difference between the two does not show a wrong tick.
  tk_.call({"set", kAutostartVar, autostart_.is_auto_start_enabled() ? 1 : 0});
  tk_.call({"checkbutton", box, "-text", "开机时自动启动", "-font", yahei(9), "-foreground", kTEXT2, "-background",
            kBTN, "-selectcolor", kBTN, "-activebackground", kACCENT, "-activeforeground", "#ffffff",
            "-highlightthickness", 0, "-cursor", "hand2", "-variable", kAutostartVar, "-onvalue", 1, "-offvalue",
            0, "-command", commands_.add([this] { toggle_autostart(); })});
  tk_.call({"pack", box, "-anchor", "w", "-padx", 16, "-pady", Arg{6, 16}});
}

void SettingsView::_change_translation_pathway(const std::string& pathway) {
  config_.set(cfg::TRANSLATION_PATHWAY, pathway);
  config_.set(cfg::TRANSLATION_SERVICE, pathway);
  save();
  use_pathway(config_.get(cfg::TRANSLATION_PATHWAY));
}

// The translator and the main window's pathway line follow the pathway at once.
void SettingsView::use_pathway(const std::string& pathway) {
  // While the host has no translator, only the settings and the main window's line change.
  if (TextTranslator* translator = host_.translator()) {
    translator->service_name = pathway;
    translator->_init_translator();
  }
  host_.refresh_pathway_line();
}

void SettingsView::choose_domain(const std::string& value) {
  config_.set(cfg::YOUDAO_DOMAIN, value);
  show_domain();
  save();
}

void SettingsView::show_domain() {
  const std::string label = domain_label(config_.get(cfg::YOUDAO_DOMAIN));
  tk_.call({domain_button_, "configure", "-text", label});
  tk_.call({"set", kDomainVar, label});
}

void SettingsView::choose_preset(const std::string& key) {
  config_.set(cfg::RANGE_MODE, key);
  // "custom" is not among the presets, so it changes the mode and leaves the size alone. "medium"
  // also writes 400 and 300 and refreshes the entries.
  if (const RangePreset* preset = find_range_preset(key)) {
    config_.set(cfg::RANGE_CAPTURE_WIDTH, preset->width);
    config_.set(cfg::RANGE_CAPTURE_HEIGHT, preset->height);
    show_size();
  }
  save();
}

void SettingsView::apply_typed_size() {
  // Both entries must be whole numbers. Otherwise nothing is stored and the typed text stays in
  // place for correction.
  const auto size = typed_capture_size(entry_text(width_entry_), entry_text(height_entry_), preset_->value());
  if (!size) return;
  config_.set(cfg::RANGE_CAPTURE_WIDTH, size->width);
  config_.set(cfg::RANGE_CAPTURE_HEIGHT, size->height);
  // Rewrites the entries from the stored size, so a value that was clamped becomes visible to the
  // user.
  show_size();
  // Typing 450 by 300 while "medium" is selected moves the mode to "custom". set() only recolours
  // the row, so choose_preset() does not run and cannot overwrite the typed size.
  if (size->mode != preset_->value()) {
    config_.set(cfg::RANGE_MODE, size->mode);
    preset_->set(size->mode);
  }
  save();
}

void SettingsView::apply_typed_extension() {
  const auto extension = typed_extension(entry_text(extension_entry_));
  if (!extension) return;
  config_.set(cfg::SMART_EXTEND_PX, *extension);
  // Replaces the typed text with the stored value and brings the total width up to date.
  show_extension();
  save();
}

void SettingsView::step_font(int delta) {
  config_.set(cfg::TOOLTIP_FONT_SIZE, step_font_size(config_.get(cfg::TOOLTIP_FONT_SIZE), delta));
  show_font();
  save();
}

// Resets the settings first, then the widgets, then what lies outside the window. The autostart
// correction comes before the save so that the file holds it too.
void SettingsView::_restore_defaults() {
  config_.restore_defaults();
  // The autostart entry is the record of autostart; the setting follows it rather than its default.
  config_.set(cfg::AUTO_START, autostart_.is_auto_start_enabled());
  save();
  show_all_rows();
  // Setting the button groups runs none of their click handlers, so the translator and the main
  // window have to be told separately, here and in the next call.
  use_pathway(config_.get(cfg::TRANSLATION_PATHWAY));
  host_.refresh_hotkey_display();
}

// Every row, the hotkeys and the autostart box brought to the current settings without running their actions.
void SettingsView::show_all_rows() {
  pathway_->set(pathway_choice(config_.get(cfg::TRANSLATION_PATHWAY)));
  show_domain();
  indicator_->set(config_.get(cfg::INDICATOR_MODE));
  preset_->set(config_.get(cfg::RANGE_MODE));
  show_size();
  extend_->set(config_.get(cfg::RANGE_EXTEND_MODE));
  show_extension();
  show_font();
  colour_->set(selected_colour(config_.get(cfg::TOOLTIP_FG)));
  position_->set(config_.get(cfg::RESULT_POSITION));
  display_->set(config_.get(cfg::DISPLAY_MODE));
  mask_->set(config_.get(cfg::MASK_BG_COLOR));
  interact_->set(config_.get(cfg::RANGE_INTERACT_MODE));
  close_action_->set(config_.get(cfg::CLOSE_BUTTON_ACTION));
  hotkeys_->show_stored();
  tk_.call({"set", kAutostartVar, autostart_.is_auto_start_enabled() ? 1 : 0});
}

void SettingsView::toggle_autostart() {
  // Tk flips the variable before it runs the command, so this already reads the state the user
  // asked for.
  const bool wanted = tk_.call({"set", kAutostartVar}) == "1";
  if (!autostart_.set_auto_start(wanted)) tk_.call({"set", kAutostartVar, wanted ? 0 : 1});
  config_.set(cfg::AUTO_START, wanted);
  save();
}

void SettingsView::open_about(const char* file) {
  const auto path = host_.resource_dir() / file;
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing out
  // of a button command.
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::cout << "[设置] 找不到文件: " << path.string() << std::endl;
    return;
  }
  if (!platform::open_with_default_app(path.string()))
    std::cout << "[设置] 无法打开文件: " << path.string() << std::endl;
}

// Timers go first so that no delayed hint check runs against a destroyed window. The wheel
// bindings sit on "all" and would outlive the window, still calling for a canvas that no longer
// exists. The owner is told last, once nothing here is left to do.
void SettingsView::close() {
  timers_.cancel_all();
  unbind_wheel();
  tk_.call({"place", "forget", hint_});
  tk_.call({"destroy", win_});
  on_closed_();
}

void SettingsView::show_size() {
  const int w = config_.get(cfg::RANGE_CAPTURE_WIDTH), h = config_.get(cfg::RANGE_CAPTURE_HEIGHT);
  set_entry(width_entry_, w);
  set_entry(height_entry_, h);
  tk_.call({size_label_, "configure", "-text", size_label(w, h)});
  show_total();
}

// The total depends on both the capture width and the extension, so it is refreshed whenever
// either row is shown.
void SettingsView::show_total() {
  tk_.call({total_label_, "configure", "-text",
            total_label(config_.get(cfg::RANGE_CAPTURE_WIDTH), config_.get(cfg::SMART_EXTEND_PX))});
}

void SettingsView::show_extension() {
  set_entry(extension_entry_, config_.get(cfg::SMART_EXTEND_PX));
  show_total();
}

// Draws the figure and the "Aa" sample from the stored font, size and colour; callers must
// therefore store a change before calling it.
void SettingsView::show_font() {
  const int size = config_.get(cfg::TOOLTIP_FONT_SIZE);
  tk_.call({font_figure_, "configure", "-text", std::to_string(size)});
  tk_.call({font_preview_, "configure", "-font", Arg{config_.get(cfg::TOOLTIP_FONT), size}, "-foreground",
            config_.get(cfg::TOOLTIP_FG)});
}

void SettingsView::set_entry(const std::string& path, int value) {
  // Clearing first is essential, as insert adds to the existing text: showing 300 over an old 400
  // would otherwise read "300400".
  tk_.call({path, "delete", 0, "end"});
  tk_.call({path, "insert", 0, std::to_string(value)});
}

// ---- SettingsWindow ----

SettingsWindow::SettingsWindow(std::shared_ptr<tk::Interp> tk, SettingsHost& host, AutoStart autostart)
    : tk_(std::move(tk)), host_(host), autostart_(std::move(autostart)), timers_(*tk_) {}

// Defined at this point because destroying the view requires the complete SettingsView type.
SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::_open_settings() {
  if (is_open()) {
    _settings_win->bring_forward();
    return;
  }
  // A view whose window is gone may still be waiting to be dropped. It has to go before the new
  // one is built: both use the same window path, and the old destructor would destroy the new
  // window.
  _settings_win.reset();
  // Numbers each opening so that a late cleanup can recognise its own view. If view 1 closes and
  // view 2 opens before the timer fires, the timer compares 1 with 2 and leaves the new view
  // alone.
  const unsigned generation = ++generation_;
  _settings_win = std::make_unique<SettingsView>(*tk_, host_, autostart_, [this, generation] {
    // The view is dropped once its close handler has returned, never from inside it.
    timers_.after(0, [this, generation] {
      if (generation == generation_) _settings_win.reset();
    });
  });
}

// Also false between the closing of the window and the delayed release of its view, so a request
// to open in that gap builds a new window.
bool SettingsWindow::is_open() const { return _settings_win && _settings_win->exists(); }

}  // namespace qv
