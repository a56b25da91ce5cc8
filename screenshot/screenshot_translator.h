#pragma once
// Screenshot translation: the selection overlay, the floats it opens and their current float, the mouse and keys
// of a float, drawing, zoom, opacity and click-through, the translate and recognize actions, the context menu,
// the clipboard and saving, and range mark. One object per program, used on the UI thread; the actions' workers
// only compute and post their results back.
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"
#include "platform/clipboard.h"
#include "platform/window_system.h"
#include "recognition/recognizer.h"
#include "screenshot/float_annotations.h"
#include "screenshot/float_context.h"
#include "screenshot/ocr_popup.h"
#include "screenshot/range_mark.h"
#include "screenshot/recognize_flow.h"
#include "screenshot/screenshot_host.h"
#include "screenshot/screenshot_parts.h"
#include "screenshot/selection_overlay.h"
#include "tk/interp.h"
#include "translation/line_translator.h"

namespace qv {


class ScreenshotTranslator {
 public:
  explicit ScreenshotTranslator(ScreenshotParts parts);
  ~ScreenshotTranslator();
  ScreenshotTranslator(const ScreenshotTranslator&) = delete;
  ScreenshotTranslator& operator=(const ScreenshotTranslator&) = delete;

  // Selection (Alt+2, and Alt+3 with range_mark): freezes the screen and opens the overlay.
  void start(bool range_mark = false);
  void _cancel() { _selection._cancel(); }
  // A selection is open: the global Esc cancels it.
  bool selection_open() const { return _selection.is_open(); }
  const SelectionOverlay& selection() const { return _selection; }

  // Floats.
  void _show_and_translate(const Image& region_img, int offset_x, int offset_y);
  void _do_range_mark(const Image& region_img, int offset_x, int offset_y) {
    _range_mark._do_range_mark(region_img, offset_x, offset_y);
  }
  const std::list<std::shared_ptr<FloatContext>>& float_contexts() const { return _float_contexts; }
  FloatContext* current() const { return _current.get(); }
  void _switch_to_float_context(const std::string& widget_or_win);
  void _close_specific_float(const std::string& win, const std::string& canvas);
  void _deactivate_all_annotations();
  void _rebind_annotation_tool_hotkeys();

  // Commands on the current float (or on the toolbar owner for the annotation commands).
  void _render_float_canvas();
  void _do_toggle_action();
  void _toggle_penetrate_mode();
  void _do_translate_action();
  void _do_recognize_action();
  bool translating() const { return _work->translating; }
  void _annotation_toggle();
  void _annotation_stop_via_enter();
  void _annotation_set_tool(const std::string& tool);
  void _annotation_undo();
  void _annotation_redo();
  void _select_trans_text(const std::string& item_id);
  void _deselect_trans_text();
  void _clear_ocr_overlay();
  void _copy_text(const std::string& text);
  void _copy_float_translation();
  void _copy_screenshot_image();
  void _save_float_image();
  void _show_copy_hint(const std::string* copied_text);
  void _show_delete_confirm_dialog(const std::string& win, const std::string& canvas);

  // Canvas and window events, with the event's widget and canvas point.
  void _on_float_press(const std::string& widget, int x, int y);
  void _on_float_drag(const std::string& widget, int x, int y);
  void _on_float_release(const std::string& widget, int x, int y);
  void _on_float_wheel(const std::string& widget, int delta, int state);
  void _on_float_space(const std::string& widget);
  void _on_float_ctrl_c();
  void _on_float_double_click(const std::string& widget, int x, int y);
  void _on_float_right_click(const std::string& widget, int x, int y, int screen_x, int screen_y);
  // The float window's <FocusOut>.
  void _on_float_focus_out();

  const std::vector<std::shared_ptr<OcrPopup>>& popups() const { return _popups; }
  // The open dialogs, menus and popups of the floats and the selection overlay that must lie above the annotation
  // toolbar: those over every float, and the popups of the float it serves.
  std::vector<std::string> cover_windows() const;
  const std::string& context_menu() const { return _menu; }
  const std::string& delete_dialog() const { return _dialog; }

 private:
  // A cover on the screen and the one float it lies over (null: every float).
  struct ShownCover {
    std::string path;
    std::shared_ptr<FloatContext> over;
  };
  struct Work {
    std::atomic<bool> translating{false};
    StandaloneOcr standalone_ocr;
  };

  std::shared_ptr<FloatContext> _context_of(const std::string& widget_or_win) const;
  FloatAnnotations* _find_engine_for_widget(const std::string& widget) const;
  std::shared_ptr<FloatContext> _context_of_engine(const FloatAnnotations* engine) const;
  void _make_current(const std::shared_ptr<FloatContext>& ctx);
  void _bind_float(FloatContext& ctx);
  void _set_float_click_through(bool enable);
  void _penetrate_ctrl_poll(std::weak_ptr<FloatContext> weak);
  void _show_hint(const std::string& text, int font_size, int padx, int pady, int lifetime_ms);
  // The work area of the monitor that holds the centre of `box` (unbounded without monitors): the program's
  // small windows stay inside it.
  Rect _work_area_of(const Rect& box) const;
  void _show_penetrate_hint();
  // The actions' workers; both throw when no thread can be started.
  void _start_translate_worker(std::weak_ptr<FloatContext> target, unsigned run, const Image& image, double ppi,
                               int start_size);
  void _start_recognize_worker(std::weak_ptr<FloatContext> target, const Image& image, double ppi);
  void _overlay_text(std::weak_ptr<FloatContext> weak, unsigned run, OverlayText result);
  void _apply_recognition(std::weak_ptr<FloatContext> weak, std::vector<OverlayText> overlay);
  void _show_ocr_popup(const std::vector<std::string>& lines, bool is_chinese, std::weak_ptr<FloatContext> from);
  std::optional<std::string> _overlay_text_at(const std::string& canvas, int x, int y, std::string* item);
  void _post(std::function<void()> fn);
  void _position_owner_toolbar_soon(int delay_ms);
  void _check_focus_loss();
  std::vector<ShownCover> _shown_covers() const;
  void _watch_covers();
  void _watch_covers_when_mapped(const std::string& path);
  void _keep_covers_above();

  ScreenshotParts _p;
  std::shared_ptr<tk::Interp> _tk;
  tk::TimerSet _timers;
  tk::CommandSet _stacking_commands{*_tk};
  std::string _on_cover_mapped;  // one command for every cover's <Map>
  std::shared_ptr<Work> _work = std::make_shared<Work>();
  std::shared_ptr<int> _alive = std::make_shared<int>(0);  // posted results check it before they land
  std::unique_ptr<platform::Clipboard> _clipboard = platform::make_clipboard();
  SelectionOverlay _selection;
  RangeMark _range_mark;

  std::list<std::shared_ptr<FloatContext>> _float_contexts;  // in opening order
  std::shared_ptr<FloatContext> _current;
  Point _drag_start;
  bool _annotation_consumed_press = false;
  FloatAnnotations* _active_press_engine = nullptr;
  std::string _selected_trans_item, _selected_trans_bg, _selection_canvas;
  std::vector<std::shared_ptr<OcrPopup>> _popups;
  std::map<std::string, std::weak_ptr<FloatContext>> _popup_floats;  // by popup window
  std::string _menu, _dialog;
  std::unique_ptr<tk::CommandSet> _menu_commands, _dialog_commands;
  int _hint_count = 0;
  tk::TimerId _focus_check = 0;
  tk::TimerId _cover_watch = 0;
  bool _floats_sunk = false;
  unsigned _translation_runs = 0;
};

}  // namespace qv
