#pragma once
// The one annotation toolbar of the process. It sits under the float it serves and passes from float to float:
// every button sends its command to the engine that owns the toolbar at the moment of the click. The toolbar can
// be dragged by its grip; that position then holds for every float until the toolbar is destroyed.
// Its widgets (buttons, swatches, drop-downs, tooltips) are built in shared_toolbar_widgets.cpp. UI thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "platform/window_system.h"
#include "tk/interp.h"

namespace qv {

class AnnotationEngine;

class SharedToolbarState {
 public:
  // One-click recolour goes on from float to float through these two values.
  struct RecolorState {
    std::optional<std::string> last_color;  // the colour last applied to all items
    bool color_changed = true;              // a colour was picked since: the next recolour applies it
  };

  SharedToolbarState(std::shared_ptr<tk::Interp> tk, platform::WindowSystem& ws);
  ~SharedToolbarState();
  SharedToolbarState(const SharedToolbarState&) = delete;
  SharedToolbarState& operator=(const SharedToolbarState&) = delete;

  // Sends one toolbar command to the owner: dropped without an owner; a failure prints one line.
  void _dispatch(const std::string& name, const std::function<void(AnnotationEngine&)>& command);
  // Makes `new_engine` the owner. An old owner in annotation mode leaves it, and the new owner enters it with
  // the same tool; each keeps its own colour, thickness and dash style.
  void _switch_shared_engine(AnnotationEngine* new_engine);

  // What the engine's toolbar operations do, for that engine.
  void show_for(AnnotationEngine& engine);       // take the toolbar over, raise it, or build it
  void hide();                                   // destroy it and reset the record, whoever asks
  void position_for(AnnotationEngine& engine);   // under the engine's canvas unless fixed or dragged
  void sync_for(AnnotationEngine& engine);       // show the engine's tool, colour, thickness and dash style
  void highlight_for(AnnotationEngine& engine);  // refresh tool and colour marks (owner only)
  // An engine going away must not stay the owner: its toolbar goes with it.
  void forget(AnnotationEngine& engine);
  // The "透" button's look: orange while the current float lets clicks through.
  void set_penetrate_look(bool penetrating);
  // Off the screen while a float is dragged, and back; the record is unchanged.
  void withdraw();
  void reshow();
  // The program's open dialogs, menus, popups and selection overlay (Tk paths): the toolbar never rises above them.
  void set_covers(std::function<std::vector<std::string>()> covers) { covers_ = std::move(covers); }
  // The screen point lies on the toolbar, its edges included.
  bool contains_screen_point(int x, int y);

  // The record.
  AnnotationEngine* shared_toolbar_engine() const { return _shared_toolbar_engine; }
  const std::string& shared_toolbar_win() const { return _shared_toolbar_win; }  // empty without a toolbar
  bool toolbar_exists();
  const std::string& penetrate_button() const { return _shared_penetrate_btn; }
  const std::map<std::string, std::string>& tool_buttons() const { return _shared_tool_buttons; }
  const std::map<std::string, std::string>& color_indicators() const { return _shared_color_indicators; }
  std::optional<int> thickness_var() const { return _shared_thickness_var; }
  std::optional<std::string> dash_var() const { return _shared_dash_var; }
  const std::map<std::string, std::string>& section_icons() const { return _shared_section_toggle_btns; }
  const std::string& dropdown_win() const { return _shared_dropdown_win; }
  bool fixed() const { return _shared_toolbar_fixed; }
  Point fixed_position() const { return {_shared_toolbar_fixed_x, _shared_toolbar_fixed_y}; }
  const std::optional<std::string>& expanded_section() const { return _expanded_section; }
  const std::string& tooltip_win() const { return _tooltip_win; }
  RecolorState& recolor() { return _recolor; }

  // Bound to the toolbar's widgets.
  void _toggle_expand_section(const std::string& section_key);
  void _schedule_collapse();
  void _check_collapse();
  void _collapse_expand();
  void _update_section_toggle_highlight();
  void _on_grip_press(int x_root, int y_root);
  void _on_grip_motion(int x_root, int y_root);
  void _on_grip_release();
  void _show_tooltip(const std::string& widget, const std::string& text);
  void _hide_tooltip();

 private:
  void _build(AnnotationEngine& builder);
  void _add_grip(const std::string& bar);
  void _add_action_buttons(const std::string& bar);
  void _add_tool_buttons(const std::string& bar);
  void _add_history_buttons(const std::string& bar);
  void _add_swatch_commands();
  std::string _new_path(const std::string& parent);
  std::string _add_button(const std::string& bar, const std::string& text, const char* font_family, int width,
                          const char* background, const char* foreground, const std::function<void()>& on_click);
  void _add_sep(const std::string& parent);
  std::string _add_icon(const std::string& bar, const std::function<void()>& on_press);
  void _draw_section_icon(const std::string& icon, const std::string& key);
  void _bind_tooltip(const std::string& widget, const std::string& text, bool is_canvas);
  std::string _add_swatch_row(const std::string& popup);
  std::string _add_swatch(const std::string& row, int w, int h, bool current, const char* plain_background,
                          const tk::Arg& on_press);
  void _populate_color_dropdown(const std::string& popup);
  void _populate_thickness_dropdown(const std::string& popup);
  void _populate_dash_dropdown(const std::string& popup);
  void _recolor_tool_buttons(const AnnotationEngine& engine);
  std::optional<bool> _focus_in_dropdown();
  void _return_focus();
  void _toolbar_topmost_loop();
  void _keep_on_top();
  void _move_toolbar(int x, int y);
  std::optional<Point> _toolbar_position();  // the window's real place on the screen
  bool _exists(const std::string& path);

  std::shared_ptr<tk::Interp> tk_;
  platform::WindowSystem& ws_;
  tk::TimerSet timers_;
  // Commands of the current toolbar's widgets. A destroyed toolbar's set is kept until the next one goes, since
  // the command that destroyed it may still be running.
  std::unique_ptr<tk::CommandSet> commands_, retired_commands_;
  std::function<std::vector<std::string>()> covers_;
  unsigned long toolbar_id_ = 0;  // the toolbar's screen top-level
  struct Placement {
    Rect canvas;  // the owner's canvas on the screen
    Point size;   // the toolbar's
    Point at;     // where that puts the toolbar
  };
  std::optional<Placement> placed_;
  std::string color_cmd_, thickness_cmd_, dash_cmd_;
  tk::TimerId _loop_id = 0, _collapse_id = 0;
  int next_path_ = 0;

  AnnotationEngine* _shared_toolbar_engine = nullptr;
  std::string _shared_toolbar_win;
  std::string _shared_penetrate_btn;
  std::map<std::string, std::string> _shared_tool_buttons;
  std::map<std::string, std::string> _shared_color_indicators;
  std::optional<int> _shared_thickness_var;
  std::optional<std::string> _shared_dash_var;
  bool _shared_toolbar_dragging = false;
  std::map<std::string, std::string> _shared_section_toggle_btns;
  std::string _shared_dropdown_win;
  bool _shared_toolbar_fixed = false;
  int _shared_toolbar_fixed_x = 0, _shared_toolbar_fixed_y = 0;
  RecolorState _recolor;
  std::optional<std::string> _expanded_section;
  std::string _tooltip_win;
  std::optional<Point> _toolbar_drag_start;
  bool _toolbar_drag_moved = false;
};

}  // namespace qv
