#pragma once
// The annotations of one float on its canvas: the tools and their mouse drawing at the float's zoom, the text
// input with its blinking bar, selection and moving, hit tests, undo and redo, numbered call-outs and recolour.
// Items are kept in unzoomed image pixels. UI thread only.
//
// Canvas tags: "annot" (committed items), "annot_temp" (drag previews and the open text input), "annot_sel"
// (the selection frame).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/annotation_history.h"
#include "annotation/annotation_host.h"
#include "annotation/item_metrics.h"
#include "annotation/view_mapping.h"
#include "common/geometry.h"
#include "tk/interp.h"

namespace qv {

class SharedToolbarState;

class AnnotationEngine {
 public:
  // `canvas` is the float's canvas path; `toolbar` the one toolbar record of the process, which must outlive
  // every engine.
  AnnotationEngine(std::shared_ptr<tk::Interp> tk, std::string canvas, SharedToolbarState& toolbar,
                   AnnotationHost& host);
  ~AnnotationEngine();
  AnnotationEngine(const AnnotationEngine&) = delete;
  AnnotationEngine& operator=(const AnnotationEngine&) = delete;

  // Annotation mode, tools and style.
  void activate();
  void deactivate(bool hide_toolbar = true);
  void set_tool(const std::string& tool_name);
  void set_color(const std::string& color);
  void set_thickness(int val);
  void set_dash_style(const std::string& style_name);
  void _recolor_all();
  // "translate", "toggle" or "recognize", relayed to the float.
  void _exec_action(const std::string& action);
  void _toggle_penetrate();

  // The float's view, given at every redraw (the banner height is 0 for a float).
  void set_view_params(double zoom, double banner_h, int img_w = 0, int img_h = 0);

  // Left button on the canvas, in canvas coordinates; true when the engine took the event.
  bool on_press(int x, int y);
  bool on_drag(int x, int y);
  bool on_release(int x, int y);
  // The call-out from press to release, in canvas pixels: the shape, an arrow leaving it and a numbered text.
  void _do_auto_annotate(const std::string& shape_tool, double sx, double sy, double ex, double ey,
                         const std::string& color, int w, const std::vector<int>& dash);

  // The text input.
  void _start_text_input(double x, double y, const std::optional<std::string>& anchor = std::nullopt);
  void _finalize_text_input();
  void _cancel_text_input();
  // A key on the float window while an input is open: true when the input took it.
  bool _on_text_key(const std::string& keysym, const std::string& chars, unsigned state);
  void start_edit_text(std::size_t item_index);

  // Drawing. render_all draws every item; the caller deletes the old "annot" drawing first.
  void render_all();
  void _render_item(const AnnotationItem& item);
  void _highlight_selected(std::optional<std::size_t> idx);
  void _cleanup_temp();
  // Forgets the selected item and removes its frame.
  void _clear_selection();

  std::optional<std::size_t> find_item_at(double cx, double cy) const;
  std::optional<std::size_t> find_text_at(double cx, double cy) const;

  void undo();
  void redo();
  void clear_all();

  // The shared toolbar, for this engine.
  void _show_toolbar();
  void _hide_toolbar();
  void _position_toolbar();
  void update_toolbar_position() { _position_toolbar(); }
  void _sync_toolbar_state();
  void _update_toolbar_highlight();
  void _on_color_click(const std::string& color) { set_color(color); }

  // State the float and the toolbar read.
  const std::string& canvas() const { return canvas_; }
  std::string float_window() const { return host_.float_window(); }
  bool active() const { return _active; }
  const std::string& active_tool() const { return _active_tool; }
  const std::string& color() const { return _color; }
  int thickness() const { return _thickness; }
  const std::string& dash_style() const { return _dash_style; }
  const std::vector<AnnotationItem>& items() const { return history_.items(); }
  bool text_input_active() const { return _text_input_active; }
  const std::string& text_buffer() const { return _text_buffer; }
  const std::string& text_anchor() const { return _text_anchor; }
  int auto_annot_seq() const { return _auto_annot_seq; }
  std::optional<std::size_t> selected_item() const { return _selected_item_idx; }

 private:
  struct Style {
    std::string color;
    int width;
    std::vector<int> dash;
  };
  Style _style() const;
  // Previews are drawn straight in canvas pixels, unzoomed.
  void _draw_preview(int x, int y, const Style& style);
  void _draw_preview_arrow(const tk::Arg& line, const Style& style);
  void _draw_label_preview(int x, int y, const Style& style);
  void _move_selected(int x, int y);
  void _place_numbered_label(PointF p0, PointF p1, const Style& style);
  void _add_item(AnnotationItem item);
  void _redraw_items();
  void _close_text_input();
  void _update_text_preview();
  void _draw_text_preview();
  void _start_cursor_blink();
  void _stop_cursor_blink();
  void _blink_cursor();
  void _route_keys(const std::string& window);
  void _unroute_keys();
  std::optional<Box> _measure_text(const std::string& text, PointF at, const std::string& anchor, int points) const;
  std::optional<Box> _item_text_box(const AnnotationItem& item, PointF at, int points) const;
  tk::Result _canvas(std::vector<tk::Arg> args) const;
  void _set_cursor(const char* cursor);

  std::shared_ptr<tk::Interp> tk_;
  std::string canvas_;
  SharedToolbarState& toolbar_;
  AnnotationHost& host_;
  tk::CommandSet commands_;
  tk::TimerSet timers_;
  std::string key_tag_;     // bind tag that routes the float window's keys to an open text input
  std::string canvas_tag_;  // bind tag on the canvas for its size changes
  std::string _routed_window;

  bool _active = false;
  std::string _active_tool = "rect";
  bool _drawing = false;
  int _start_x = 0, _start_y = 0;
  std::string _color = "#FF0000";
  int _thickness = 2;
  std::string _dash_style = "solid";
  AnnotationHistory history_;
  std::vector<PointF> _pencil_points;
  int _auto_annot_seq = 1;
  std::optional<std::size_t> _selected_item_idx;
  std::optional<Point> _select_drag_start;
  ViewMapping view_;

  bool _text_input_active = false;
  std::optional<PointF> _text_pos;  // image pixels, so a zoom while typing keeps the input on its content
  std::string _text_buffer;
  std::string _text_anchor = "nw";
  std::string _text_item_id;
  bool _text_cursor_visible = true;
  tk::TimerId _cursor_blink_id = 0;
  std::optional<AnnotationItem> _editing_item_backup;
};

}  // namespace qv
