#include "screenshot/ocr_popup.h"

#include <cstdlib>
#include <optional>
#include <thread>

#include "hover/line_filter.h"
#include "platform/monitors.h"
#include "recognition/console.h"

namespace qv {
namespace {

// Gives each popup its own widget path, so several can be open at once. The counter has no lock
// and relies on calls from one thread.
int next_popup_number() {
  static int n = 0;
  return ++n;
}

// Keeps blank lines: "a\n\nb" gives three entries and "a\n" gives "a" and an empty one. An empty
// text gives no entry at all.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

const char* kEn2Zh = "英译中";
const char* kZh2En = "中译英";

}  // namespace

OcrPopup::OcrPopup(std::shared_ptr<tk::Interp> tk, const LineTranslator& translator, platform::WindowSystem& ws)
    : _tk(std::move(tk)), _translator(translator), _ws(ws), _commands(*_tk) {}

OcrPopup::~OcrPopup() {
  // Done while the members still exist, because destroying the window fires the <Destroy> binding,
  // whose command belongs to _commands. on_closed therefore runs on this path too.
  if (exists()) _tk->eval({"destroy", _win});
}

// Asks Tk each time instead of keeping a flag, as the user can close the window while this object
// lives on.
bool OcrPopup::exists() const { return !_win.empty() && _tk->eval({"winfo", "exists", _win}).value == "1"; }

void OcrPopup::_show_ocr_popup(const std::vector<std::string>& lines, bool is_chinese,
                               std::function<void()> on_closed, std::optional<Rect> from) {
  _win = ".qv_ocr_popup" + std::to_string(next_popup_number());
  _tk->call({"toplevel", _win, "-background", "#2D2D2D"});
  _tk->call({"wm", "title", _win, "识别结果"});
  _tk->call({"wm", "attributes", _win, "-topmost", 1});
  _tk->call({"wm", "geometry", _win, _opening_geometry(600, 400, from)});

  const std::string header = _win + ".hdr";
  _tk->call({"frame", header, "-background", "#333333"});
  _tk->call({"pack", header, "-side", "top", "-fill", "x"});
  _tk->call({"label", header + ".title", "-text", "识别文字（可编辑修改，翻译按修改后原文）", "-foreground", "#E0E0E0",
             "-background", "#333333", "-font", tk::Arg{"Microsoft YaHei", 10}});
  _tk->call({"pack", header + ".title", "-side", "left", "-padx", 8, "-pady", 4});
  auto button = [&](const std::string& path, const char* text, const char* bg, std::function<void()> fn) {
    _tk->call({"button", path, "-text", text, "-background", bg, "-foreground", "white", "-relief", "flat",
               "-borderwidth", 0, "-padx", 10, "-font", tk::Arg{"Microsoft YaHei", 9}, "-command",
               _commands.add(std::move(fn))});
    _tk->call({"pack", path, "-side", "right", "-padx", 4, "-pady", 2});
  };
  _zh2en = header + ".zh2en";
  _en2zh = header + ".en2zh";
  _zh2en_bg = is_chinese ? "#9C27B0" : "#6A1B9A";
  button(_zh2en, kZh2En, _zh2en_bg.c_str(), [this] { _do_translate_zh2en(); });
  button(_en2zh, kEn2Zh, "#1565C0", [this] { _do_translate_en2zh(); });

  _body = _win + ".body";
  _tk->call({"frame", _body, "-background", "#2D2D2D"});
  _tk->call({"pack", _body, "-fill", "both", "-expand", 1, "-padx", 4, "-pady", 4});
  _tk->call({"grid", "columnconfigure", _body, 0, "-weight", 1, "-uniform", "cols"});
  _tk->call({"grid", "columnconfigure", _body, 1, "-weight", 1, "-uniform", "cols"});
  _tk->call({"grid", "rowconfigure", _body, 1, "-weight", 1});
  _make_caption(_body + ".src_caption", "原文", 0);
  _source = _body + ".src";
  _make_text_box(_source, "#D4D4D4", 0, tk::Arg{0, 2});
  _tk->call({_source, "insert", "1.0", join_lines(lines)});
  _target = _body + ".dst";
  _target_caption = _body + ".dst_caption";

  // Children report their own destruction through the toplevel's binding too; only the toplevel's counts.
  const std::string closed = _commands.add([win = _win, on_closed](const std::vector<std::string>& a) {
    if (!a.empty() && a[0] == win && on_closed) on_closed();
    return std::string();
  });
  _tk->call({"bind", _win, "<Destroy>", tk::Arg{closed, "%W"}});
}

void OcrPopup::_make_caption(const std::string& path, const char* text, int column) {
  _tk->call({"label", path, "-text", text, "-foreground", "#888888", "-background", "#2D2D2D", "-font",
             tk::Arg{"Microsoft YaHei", 8}, "-anchor", "w"});
  _tk->call({"grid", path, "-row", 0, "-column", column, "-sticky", "w", "-padx", 4, "-pady", 4});
}

void OcrPopup::_make_text_box(const std::string& path, const char* fg, int column, const tk::Arg& padx) {
  _tk->call({"text",
             path,
             "-wrap",
             "word",
             "-background",
             "#1E1E1E",
             "-foreground",
             fg,
             "-font",
             tk::Arg{"Consolas", 11},
             "-insertbackground",
             "white",
             "-selectbackground",
             "#264F78",
             "-relief",
             "flat",
             "-borderwidth",
             0,
             "-highlightthickness",
             0,
             "-padx",
             8,
             "-pady",
             8});
  _tk->call({"grid", path, "-row", 1, "-column", column, "-sticky", "nsew", "-padx", padx});
  // Ctrl+A selects all. Tk's text class takes it as "line start" and clears the selection, so the select-all
  // tag comes after the class in the binding order.
  const std::string select_all = _commands.add([this, path] { _tk->call({path, "tag", "add", "sel", "1.0", "end-1c"}); });
  const std::string tag = "QvSelectAll" + path;
  // Both cases are bound because Caps Lock turns the keysym into an upper-case A.
  for (const char* key : {"<Control-a>", "<Control-A>"}) _tk->call({"bind", tag, key, select_all});
  _tk->call({"bindtags", path, tk::Arg{path, "Text", tag, _win, "all"}});
}

// Builds the second column once, then sets the size on each call, so a window the user has shrunk
// is widened again for the next translation.
void OcrPopup::_expand_right() {
  if (!_expanded) {
    _make_caption(_target_caption, "译文", 1);
    _make_text_box(_target, "#81D4FA", 1, tk::Arg{2, 0});
    _expanded = true;
  }
  _tk->call({"wm", "geometry", _win, _widened_geometry(1200, 400)});
}

// On one monitor the window manager places the popup; on several it might pick another monitor than the float's,
// so the popup asks for the middle of the float's.
std::string OcrPopup::_opening_geometry(int w, int h, const std::optional<Rect>& from) {
  const auto monitors = platform::monitors(_tk->x_display());
  if (!from || monitors.size() < 2) return std::to_string(w) + "x" + std::to_string(h);
  const Rect work = platform::monitor_for(monitors, *from).usable();
  return tk::geometry(w, h, work.left + (work.width - w) / 2, work.top + (work.height - h) / 2);
}

// A size alone lets the window manager place the window anew, often under the pointer somewhere else: the popup
// asks for its position too, keeping its top-left corner unless the wider window would leave its monitor. Where the
// manager placed it is known from the window itself (`wm geometry` reads "+0+0" then) and the manager's frame.
std::string OcrPopup::_widened_geometry(int w, int h) {
  auto number = [&](const char* what) { return std::atoi(_tk->call({"winfo", what, _win}).c_str()); };
  const platform::FrameExtents e = _ws.frame_extents({_tk->x_display(), _tk->x_window(_win)});
  const int frame_w = e.left + e.right, frame_h = e.top + e.bottom;
  const Rect now{number("rootx") - e.left, number("rooty") - e.top, number("width") + frame_w,
                 number("height") + frame_h};
  const Rect wide{now.left, now.top, w + frame_w, h + frame_h};
  const auto monitors = platform::monitors(_tk->x_display());
  const Rect at = monitors.empty() ? wide : keep_inside(wide, platform::monitor_for(monitors, now).usable());
  return tk::geometry(w, h, at.left, at.top);
}

void OcrPopup::_translate(bool en2zh) {
  // The pressed button stays enabled while it shows the progress text, so this flag is what drops
  // a second press.
  if (_translating || !exists()) return;
  _translating = true;
  const std::string& pressed = en2zh ? _en2zh : _zh2en;
  const std::string& other = en2zh ? _zh2en : _en2zh;
  _tk->call({pressed, "configure", "-text", "翻译中...", "-background", en2zh ? "#0D47A1" : "#4A148C"});
  _tk->call({other, "configure", "-state", "disabled"});
  // Must come before the worker starts, since _show_result writes to the widgets created here.
  _expand_right();
  // Split before anything is trimmed: a blank first line keeps its place, so each result faces its source.
  const std::vector<std::string> lines = split_lines(_tk->call({_source, "get", "1.0", "end-1c"}));
  try {
    _start_worker(lines, en2zh);
  } catch (const std::exception& e) {
    print_line(std::string("[识别] 翻译错误: ") + e.what());
    // No worker runs after a failed start, so _show_result will not come to clear the flag and
    // restore the buttons; both happen here.
    _translating = false;
    _tk->call({pressed, "configure", "-text", en2zh ? kEn2Zh : kZh2En, "-background", en2zh ? "#1565C0" : _zh2en_bg});
    _tk->call({other, "configure", "-state", "normal"});
  }
}

void OcrPopup::_start_worker(const std::vector<std::string>& lines, bool en2zh) {
  std::weak_ptr<OcrPopup> weak = weak_from_this();
  // The thread is detached and may outlast the popup. It owns a reference to the interpreter and
  // its own copy of the lines, but holds the translator by plain reference.
  std::thread([weak, lines, en2zh, tk = _tk, &translator = _translator] {
    std::vector<std::string> results;
    for (const std::string& line : lines) {
      const std::string text = trim_text(line);
      std::string result;
      // A blank line skips the translator, and a line whose translation throws keeps an empty
      // result. Either way one entry is added per line, so the two columns stay aligned.
      if (!text.empty()) {
        try {
          result = en2zh ? translator._translate_line_direct(text) : translator._translate_zh2en_standalone(text);
        } catch (const std::exception&) {
        }
      }
      results.push_back(result);
    }
    // Widgets are not touched from the worker; the weak pointer is locked inside the posted
    // callback, and a popup that has gone by then drops the results.
    tk->post([weak, en2zh, results] {
      if (auto self = weak.lock()) self->_show_result(en2zh, results);
    });
  }).detach();
}

void OcrPopup::_show_result(bool en2zh, const std::vector<std::string>& results) {
  // Cleared before the window check, so the busy state also ends when the window was closed during
  // the translation.
  _translating = false;
  if (!exists()) return;
  // Clears the previous translation first, as both directions share this box.
  _tk->call({_target, "delete", "1.0", "end"});
  _tk->call({_target, "insert", "1.0", join_lines(results)});
  _tk->call({_target_caption, "configure", "-text", en2zh ? "译文 (英→中)" : "译文 (中→英)"});
  const std::string& pressed = en2zh ? _en2zh : _zh2en;
  const std::string& other = en2zh ? _zh2en : _en2zh;
  _tk->call({pressed, "configure", "-text", std::string(en2zh ? kEn2Zh : kZh2En) + " ✓", "-background", "#2E7D32"});
  _tk->call({other, "configure", "-state", "normal"});
}

}  // namespace qv
