#pragma once
// The settings window's hotkey section: one row per hotkey setting; a click on a row's button makes it listen,
// and the next key press in the window becomes its hotkey, stored and saved at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"
#include "tk/interp.h"

namespace qv {

class HotkeyRows {
 public:
  // Rows "<parent>.hk1" ... "<parent>.hk19", each with ".btn" and ".conflict"; key presses are taken from
  // `window`. `save` saves the settings after every stored capture, then `refresh_hotkey_display` runs.
  HotkeyRows(tk::Interp& tk, tk::CommandSet& commands, Config& config, std::string window,
             const std::string& parent, std::function<void()> save, std::function<void()> refresh_hotkey_display);

  void _enter_listening_mode(size_t row);
  void _cancel_active_capture();
  void _on_hotkey_capture(const std::string& keysym, unsigned state);
  bool listening() const;
  // After the settings were restored: every row idle, showing its stored string, with no warning.
  void show_stored();

 private:
  struct Row {
    std::string button;
    std::string conflict;
    std::string value;  // the stored string
  };

  void _make_hotkey_row(const std::string& parent, size_t index);
  void show_button(const Row& row, const std::string& text, const char* fg, const char* bg);
  // The row's warning, hidden when none.
  void show_conflict(const Row& row, const std::optional<std::string>& text);
  void stop_listening();
  std::vector<std::string> window_widgets();
  void set_capture_tag(bool on);

  tk::Interp& tk_;
  tk::CommandSet& commands_;
  Config& config_;
  std::string window_;
  std::function<void()> save_;
  std::function<void()> refresh_hotkey_display_;
  std::string capture_command_;
  std::vector<Row> rows_;                     // _hotkey_widgets, in the order of hotkey_defs()
  std::optional<size_t> _active_hotkey_info;  // the listening row
};

}  // namespace qv
