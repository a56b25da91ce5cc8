// The float's commands with the mouse and the clipboard: text selection and copying, hints, the context menu,
// the image on the clipboard, saving, and the delete dialog.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/image_codec.h"
#include "platform/monitors.h"
#include "recognition/console.h"
#include "screenshot/float_placement.h"
#include "screenshot/float_texts.h"
#include "screenshot/photo_image.h"
#include "screenshot/screenshot_translator.h"
#include "tk/dialog.h"

namespace qv {
namespace {

constexpr int kFocusSettleMs = 100;

// Padding both sides with spaces makes this a whole-word match: "trans_text" is found in "a
// trans_text b" but not in "trans_text_bg".
bool has_tag(const std::string& tags, const std::string& tag) {
  const std::string padded = " " + tags + " ";
  return padded.find(" " + tag + " ") != std::string::npos;
}

// After a menu entry or a dialog the keyboard goes back to the float, so its keys and Alt+D, Alt+F act at once.
// A window manager moves the focus to one of its windows (the main window) when a dialog's frame goes, perhaps
// after this ran: once it has, the float takes the focus again, unless a new dialog or menu holds it by then.
void focus_back_to(tk::Interp& tk, const std::shared_ptr<FloatContext>& ctx) {
  if (!ctx || !ctx->exists()) return;
  ctx->take_focus();
  std::weak_ptr<FloatContext> weak = ctx;
  ctx->timers().after(kFocusSettleMs, [&tk, weak] {
    auto c = weak.lock();
    if (c && c->exists() && tk.eval({"grab", "current"}).value.empty() && tk.eval({"focus"}).value != c->win)
      c->take_focus();
  });
}

}  // namespace

// Returns the text of the canvas item nearest to the point, provided it carries one of the two
// overlay tags. No value means that the point met something else; an empty string means a tagged
// item without text, and _on_float_double_click treats the two differently. `*item` is written
// only on success.
std::optional<std::string> ScreenshotTranslator::_overlay_text_at(const std::string& canvas, int x, int y,
                                                                  std::string* item) {
  // "find closest" has no distance limit and takes the topmost of equally near items, so the tags
  // below must decide whether the item counts.
  const auto found = _tk->eval({canvas, "find", "closest", x, y});
  if (!found.ok || found.value.empty()) return std::nullopt;
  const std::string tags = _tk->eval({canvas, "gettags", found.value}).value;
  if (!has_tag(tags, "trans_text") && !has_tag(tags, "ocr_text")) return std::nullopt;
  *item = found.value;
  return _tk->eval({canvas, "itemcget", found.value, "-text"}).value;
}

// Marks one overlay text as selected by drawing a rectangle behind it, and remembers item,
// rectangle and canvas for _on_float_ctrl_c. The old selection goes first, so at most one
// highlight exists; if the item has no box or the rectangle fails, nothing stays selected.
void ScreenshotTranslator::_select_trans_text(const std::string& item_id) {
  if (!_current || !_current->exists()) return;
  _deselect_trans_text();
  const std::string& c = _current->canvas;
  const auto box = canvas_bbox(*_tk, c, item_id);
  if (!box) return;
  // The box grows by 2 px on each side: corners 10,20 and 50,40 become 8,18 and 52,42.
  const auto rect = _tk->eval({c, "create", "rectangle", (*box)[0] - 2, (*box)[1] - 2, (*box)[2] + 2, (*box)[3] + 2,
                               "-fill", "#BBDEFB", "-outline", "#1565C0", "-width", 1, "-tags", "sel_highlight"});
  if (!rect.ok) return;
  // A new canvas item lands on top of the others, so without this the filled rectangle would hide
  // the text it marks.
  _tk->eval({c, "lower", rect.value, item_id});
  _selected_trans_item = item_id;
  _selected_trans_bg = rect.value;
  _selection_canvas = c;
  _show_copy_hint(nullptr);
}

// Can be called with nothing selected. The canvas path is needed for the delete, so it is cleared
// after it.
void ScreenshotTranslator::_deselect_trans_text() {
  // The highlight may sit on another float than the current one.
  if (!_selection_canvas.empty()) _tk->eval({_selection_canvas, "delete", "sel_highlight"});
  _selected_trans_item.clear();
  _selected_trans_bg.clear();
  _selection_canvas.clear();
}

// Copies only a selection on the current float's own canvas; one on another float is left as it
// is. The text is read from the canvas now rather than remembered at selection time, so an item
// deleted since then gives an empty string and the clipboard stays untouched.
void ScreenshotTranslator::_on_float_ctrl_c() {
  if (!_current || _selected_trans_item.empty() || _selection_canvas != _current->canvas) return;
  const auto text = _tk->eval({_current->canvas, "itemcget", _selected_trans_item, "-text"});
  if (!text.ok || text.value.empty()) return;
  _copy_text(text.value);
  _show_copy_hint(&text.value);
}

// A null pointer asks for the hint shown on selecting a text, a non-null one for the hint after
// copying it. The label stays for 2000 ms.
void ScreenshotTranslator::_show_copy_hint(const std::string* copied_text) {
  _show_hint(copy_hint_text(copied_text), 10, 10, 4, 2000);
}

// Without monitors the box is widened by 100000 px on every side, so that callers can clamp to the
// result without special handling: left 50 with width 300 gives an area from -99950 to 100350.
Rect ScreenshotTranslator::_work_area_of(const Rect& box) const {
  const auto monitors = platform::monitors(_tk->x_display());
  if (monitors.empty()) return {box.left - 100000, box.top - 100000, box.width + 200000, box.height + 200000};
  return platform::monitor_for(monitors, box).usable();
}

// A short-lived label near the current float, clear of its toolbar.
void ScreenshotTranslator::_show_hint(const std::string& text, int font_size, int padx, int pady, int lifetime_ms) {
  if (!_current || !_current->exists()) return;
  const std::string hint = _current->win + ".hint" + std::to_string(++_hint_count);
  if (!_tk->eval({"toplevel", hint, "-borderwidth", 0}).ok) return;
  _tk->eval({"wm", "overrideredirect", hint, 1});
  _tk->eval({"wm", "attributes", hint, "-topmost", 1});
  _tk->eval({"wm", "attributes", hint, "-alpha", 0.85});
  _tk->eval({"label", hint + ".l", "-text", text, "-background", "#333333", "-foreground", "#FFFFFF", "-font",
             tk::Arg{"Microsoft YaHei", font_size}, "-padx", padx, "-pady", pady});
  _tk->eval({"pack", hint + ".l"});
  _tk->eval({"update", "idletasks"});
  _watch_covers_when_mapped(hint);
  auto num = [&](const char* what, const std::string& path) {
    return std::atoi(_tk->eval({"winfo", what, path}).value.c_str());
  };
  const Rect float_rect{_current->offset.x, _current->offset.y, num("width", _current->win),
                        num("height", _current->win)};
  const auto& toolbar = _p.annotations.toolbar;
  const Rect at = hint_rect(float_rect, num("reqwidth", hint), num("reqheight", hint), _work_area_of(float_rect),
                            toolbar ? toolbar->screen_rect() : std::nullopt);
  _tk->eval({"wm", "geometry", hint, "+" + std::to_string(at.left) + "+" + std::to_string(at.top)});
  _timers.after(lifetime_ms, [this, hint] { _tk->eval({"destroy", hint}); });
}

// Drops the recognition results of the current float. The selection is removed before the redraw,
// so it does not outlive the text it marks.
void ScreenshotTranslator::_clear_ocr_overlay() {
  if (!_current) return;
  _current->display.ocr_overlay_results.clear();
  _current->display.show_ocr_overlay = false;
  _deselect_trans_text();
  _render_float_canvas();
}

// Tk wants the clipboard cleared before anything is appended. If clearing fails, its result takes
// the place of the append's, so one check reports either failure.
void ScreenshotTranslator::_copy_text(const std::string& text) {
  const auto cleared = _tk->eval({"clipboard", "clear"});
  // "--" ends the options; without it a text that starts with a dash, such as "-5", could be taken
  // for one.
  const auto put = cleared.ok ? _tk->eval({"clipboard", "append", "--", text}) : cleared;
  if (put.ok)
    print_line(copied_console_line(text));
  else
    print_line("[截图翻译] 复制失败: " + put.value);
}

// Same clear-then-append sequence as _copy_text, with all translations joined into one string. The
// printed number counts results, so a result that contains a line break still counts once.
void ScreenshotTranslator::_copy_float_translation() {
  if (!_current || _current->display.translate_results.empty()) return;
  const auto cleared = _tk->eval({"clipboard", "clear"});
  const auto put = cleared.ok
                       ? _tk->eval({"clipboard", "append", "--", joined_by_top(_current->display.translate_results)})
                       : cleared;
  if (put.ok)
    print_line("[截图翻译] 已复制" + std::to_string(_current->display.translate_results.size()) + "行翻译内容到剪贴板");
  else
    print_line("[截图翻译] 复制失败: " + put.value);
}

void ScreenshotTranslator::_copy_screenshot_image() {
  if (!_current || _current->original_img.empty()) {
    print_line("[截图翻译] 复制截图失败: 无截图数据");
    return;
  }
  focus_back_to(*_tk, _current);
  const Image& img = _current->original_img;
  std::string png = platform::encode_png(img);
  if (png.empty()) {
    print_line("[截图翻译] 复制截图异常: PNG编码失败");
    return;
  }
  std::string error;
  if (_clipboard->set_image_png(std::move(png), &error))
    print_line("[截图翻译] 截图已复制到剪贴板 (" + std::to_string(img.width()) + "x" + std::to_string(img.height()) +
               ")");
  else
    print_line("[截图翻译] 复制截图异常: " + error);
}

void ScreenshotTranslator::_save_float_image() {
  if (!_current || _current->original_img.empty()) return;
  // The dialog runs the event loop: hold the float's image, whatever happens to the float meanwhile.
  const Image img = _current->original_img;
  const std::weak_ptr<FloatContext> saved_from = _current;
  _watch_covers();  // its timer runs while the dialog waits
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const auto chosen = tk::run_dialog(
      *_tk, {"tk_getSaveFile", "-parent", _current->win, "-title", "保存截图翻译图片", "-initialfile",
             proposed_file_name(local), "-defaultextension", ".png", "-filetypes",
             tk::Arg{tk::Arg{"PNG图片", ".png"}, tk::Arg{"JPEG图片", ".jpg"}, tk::Arg{"所有文件", "*"}}});
  focus_back_to(*_tk, saved_from.lock());
  if (!chosen.ok || chosen.value.empty()) return;
  std::string error;
  if (platform::write_image_by_extension(img, chosen.value, &error))
    print_line("[截图翻译] 图片已保存: " + chosen.value);
  else
    print_line("[截图翻译] 保存图片失败: " + error);
}

void ScreenshotTranslator::_on_float_right_click(const std::string& widget, int x, int y, int screen_x, int screen_y) {
  _switch_to_float_context(widget);
  auto ctx = _current;
  if (!ctx) return;
  print_line("[截图翻译] 右键点击: x=" + std::to_string(x) + ", y=" + std::to_string(y));
  if (!_menu.empty()) _tk->eval({"destroy", _menu});
  _menu_commands = std::make_unique<tk::CommandSet>(*_tk);
  _menu = ".qv_float_menu";
  std::weak_ptr<FloatContext> weak = ctx;
  // Entries act on the float that was clicked, whichever float is current when one is chosen.
  auto on_float = [this, weak](std::function<void()> fn) {
    return _menu_commands->add([this, weak, fn] {
      if (auto c = weak.lock()) {
        _make_current(c);
        fn();
      }
    });
  };
  auto entry = [&](const std::string& menu, const std::string& label, std::function<void()> fn) {
    _tk->call({menu, "add", "command", "-label", label, "-command", on_float(std::move(fn))});
  };
  _tk->call({"menu", _menu, "-tearoff", 0});
  entry(_menu, "保存图片", [this] { _save_float_image(); });
  entry(_menu, "复制截图", [this] { _copy_screenshot_image(); });
  if (ctx->display.recognition_shown()) entry(_menu, "清除识别浮层", [this] { _clear_ocr_overlay(); });
  _tk->call({_menu, "add", "separator"});
  FloatAnnotations* engine = _find_engine_for_widget(widget);
  const bool annotating = engine && engine->active();
  entry(_menu, annotating ? "退出标注模式" : "进入标注模式(B)", [this] { _annotation_toggle(); });
  if (annotating) {
    const std::string tools = _menu + ".tools";
    _tk->call({"menu", tools, "-tearoff", 0});
    for (const AnnotationTool& t : annotation_tools()) {
      const std::string tool = t.tool;
      entry(tools, std::string(t.label) + (engine->active_tool() == tool ? " >" : ""),
            [this, tool] { _annotation_set_tool(tool); });
    }
    _tk->call({_menu, "add", "cascade", "-label", "标注工具", "-menu", tools});
    entry(_menu, "撤销(Ctrl+Z)", [this] { _annotation_undo(); });
    entry(_menu, "重做(Ctrl+Y)", [this] { _annotation_redo(); });
    entry(_menu, "清除所有标注", [weak] {
      if (auto c = weak.lock(); c && c->engine) c->engine->clear_all();
    });
  }
  const std::string copies = _menu + ".copies";
  _tk->call({"menu", copies, "-tearoff", 0});
  const auto sorted = sorted_by_top(ctx->display.translate_results);
  for (size_t i = 0; i < sorted.size(); ++i) {
    const std::string text = sorted[i].text;
    entry(copies, menu_entry_label(i + 1, text), [this, text] { _copy_text(text); });
  }
  if (sorted.empty()) {
    _tk->call({copies, "add", "command", "-label", "(无翻译内容)", "-state", "disabled"});
  } else {
    _tk->call({copies, "add", "separator"});
    entry(copies, "复制全部", [this] { _copy_float_translation(); });
  }
  _tk->call({_menu, "add", "cascade", "-label", "复制翻译", "-menu", copies});
  _tk->call({_menu, "add", "separator"});
  const std::string win = ctx->win, canvas = ctx->canvas;
  entry(_menu, "关闭", [this, win, canvas] { _close_specific_float(win, canvas); });
  // A menu closed without a choice can leave the keyboard nowhere (a window manager reverts it to the root): give
  // it back to the float, so its keys work on.
  _tk->call({"bind", _menu, "<Unmap>", _menu_commands->add([this, weak] {
               auto c = weak.lock();
               if (c && c->exists() && _tk->eval({"focus"}).value.empty()) c->take_focus();
             })});
  _tk->eval({"tk_popup", _menu, screen_x, screen_y});
  _watch_covers();
}

// Tries three meanings in order: editing an annotation text, copying an overlay text, and asking
// to delete the float. While annotation is active the first case always returns, so a double-click
// that misses a text never brings up the delete dialog.
void ScreenshotTranslator::_on_float_double_click(const std::string& widget, int x, int y) {
  if (FloatAnnotations* engine = _find_engine_for_widget(widget); engine && engine->active()) {
    const auto index = engine->active_tool() == "select" ? engine->find_item_at(x, y) : engine->find_text_at(x, y);
    // The select tool can hit items that are not text, so the kind is checked before editing
    // starts.
    if (index && engine->item_is_text(*index)) engine->start_edit_text(*index);
    return;
  }
  if (_current && _current->display.overlay_shown()) {
    std::string item;
    // A tagged item with empty text copies nothing but still returns, which keeps the delete
    // dialog from opening over an overlay text.
    if (const auto text = _overlay_text_at(widget, x, y, &item)) {
      if (!text->empty()) {
        _copy_text(*text);
        _show_copy_hint(&*text);
      }
      return;
    }
  }
  if (auto ctx = _context_of(widget)) _show_delete_confirm_dialog(ctx->win, ctx->canvas);
}

// Builds the dialog and returns at once; the answer arrives later through the button commands.
// That is why they hold copies of `win` and `canvas` and a weak pointer to the context. Opening a
// second dialog replaces the first.
void ScreenshotTranslator::_show_delete_confirm_dialog(const std::string& win, const std::string& canvas) {
  auto num = [&](const char* what) {
    const auto r = _tk->eval({"winfo", what, win});
    return r.ok ? std::optional<int>(std::atoi(r.value.c_str())) : std::nullopt;
  };
  const auto fx = num("rootx"), fy = num("rooty"), fw = num("width"), fh = num("height");
  // Fallback position, kept when any of the four window queries fails.
  int x = 200, y = 200;
  if (fx && fy && fw && fh) {
    const Rect float_rect{*fx, *fy, *fw, *fh};
    // 300 x 96 must match the size in the geometry string below, otherwise the dialog is placed
    // for a size it does not have.
    const Rect at = dialog_rect(float_rect, 300, 96, _work_area_of(float_rect));
    x = at.left;
    y = at.top;
  }
  if (!_dialog.empty()) _tk->eval({"destroy", _dialog});
  _dialog_commands = std::make_unique<tk::CommandSet>(*_tk);
  _dialog = ".qv_delete_dialog";
  const std::string d = _dialog;
  _tk->call({"toplevel", d, "-background", "#F5F5F5"});
  _tk->call({"wm", "overrideredirect", d, 1});
  _tk->call({"wm", "attributes", d, "-topmost", 1});
  _tk->call({"wm", "geometry", d, "300x96+" + std::to_string(x) + "+" + std::to_string(y)});
  _tk->call({"label", d + ".q", "-text", "是否确定删除截图？", "-font", tk::Arg{"Microsoft YaHei UI", 11},
             "-background", "#F5F5F5", "-foreground", "#333333"});
  _tk->call({"pack", d + ".q", "-pady", tk::Arg{14, 8}});
  _tk->call({"frame", d + ".row", "-background", "#F5F5F5"});
  _tk->call({"pack", d + ".row", "-pady", tk::Arg{0, 14}});
  // Every button goes through this first, so the grab is released before the float is closed or
  // annotated. It leaves _dialog_commands in place, since the click being handled runs from that
  // set; the next dialog replaces it.
  auto close_dialog = [this, d] {
    _tk->eval({"grab", "release", d});
    _tk->eval({"destroy", d});
    _dialog.clear();
  };
  std::weak_ptr<FloatContext> weak = _context_of(win);
  auto yes = [this, close_dialog, win, canvas] {
    close_dialog();
    _close_specific_float(win, canvas);
  };
  auto annotate = [this, close_dialog, weak] {
    close_dialog();
    auto ctx = weak.lock();
    if (!ctx || !ctx->engine) return;
    // The toolbar is shared between floats, so it is pointed at this float's engine before the
    // engine becomes active.
    if (auto& toolbar = _p.annotations.toolbar) toolbar->_switch_shared_engine(*ctx->engine);
    ctx->engine->activate();
  };
  // One row per button. `name` becomes the last part of the widget path and so must be unique
  // within the row.
  struct Button {
    const char* name;
    const char* text;
    int width;
    const char* bg;
    const char* active_bg;
    std::function<void()> action;
  };
  const Button buttons[] = {{"yes", "是", 6, "#E53935", "#C62828", yes},
                            {"no", "否", 6, "#43A047", "#2E7D32", close_dialog},
                            {"annotate", "进入标注", 8, "#1976D2", "#1565C0", annotate}};
  for (const Button& b : buttons) {
    const std::string path = d + ".row." + b.name;
    _tk->call({"button",
               path,
               "-text",
               b.text,
               "-width",
               b.width,
               "-background",
               b.bg,
               "-activebackground",
               b.active_bg,
               "-foreground",
               "#FFFFFF",
               "-activeforeground",
               "#FFFFFF",
               "-relief",
               "flat",
               "-borderwidth",
               0,
               "-font",
               tk::Arg{"Microsoft YaHei UI", 10},
               "-padx",
               8,
               "-pady",
               4,
               "-command",
               _dialog_commands->add(b.action)});
    _tk->call({"pack", path, "-side", "left", "-padx", 5});
  }
  // Return and Escape both mean "no", so a stray Enter cannot delete a screenshot. Bound on the
  // toplevel, they also work while one of its buttons has the focus.
  const std::string no = _dialog_commands->add(close_dialog);
  _tk->call({"bind", d, "<Return>", no});
  _tk->call({"bind", d, "<Escape>", no});
  // A grab needs a viewable window, so pending layout and mapping are carried out before raising,
  // focusing and grabbing.
  _tk->eval({"update", "idletasks"});
  _p.window_system.raise_window({_tk->x_display(), _tk->x_window(d)});
  _tk->eval({"focus", "-force", d});
  // Keeps the program's mouse input within the dialog. SelectionOverlay::start looks for such a
  // grab and declines to open while it is held.
  _tk->eval({"grab", "set", d});
  _watch_covers();
}

}  // namespace qv
