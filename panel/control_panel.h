#pragma once
// The main window: header, status card, the switch, screenshot and range-mark buttons, and the footer.
#include <memory>
#include <string>

#include "panel/panel_host.h"
#include "panel/settings_host.h"
#include "panel/settings_window.h"
#include "panel/tray_icon.h"
#include "tk/interp.h"

namespace qv {

class ControlPanel : private SettingsHost {
 public:
  // Builds the main window inside the (withdrawn) root window.
  ControlPanel(std::shared_ptr<tk::Interp> interp, PanelHost& app);

  void update_status(bool enabled);
  void show_recognizing();
  void show_translate_idle();
  void update_stats(const std::string& stats_text);
  void _update_minimal_btn(bool is_minimal);
  void _enter_minimal_mode();
  void _open_url(const std::string& url);
  void _open_settings();
  void refresh_hotkey_display() override;
  // The window's close button.
  void _on_close();
  void _hide_tray_icon();

 private:
  void build_header();
  void build_status_card();
  void build_buttons();
  void build_footer();
  void set_icon();
  void bind_hotkey_label(const std::string& button, const std::string* hotkey, const char* idle_text);
  std::string button(const std::string& path, const std::string& text, const char* fg, const char* bg,
                     const char* active_bg, std::function<void()> command);

  // What the settings window asks of the panel.
  Config& config() override { return app_.config(); }
  TextTranslator* translator() override { return app_.translator(); }
  void refresh_pathway_line() override { update_stats(""); }
  std::filesystem::path resource_dir() const override;

  std::shared_ptr<tk::Interp> tk_;
  PanelHost& app_;
  tk::CommandSet commands_;
  std::string _toggle_hk, _select_hk, _range_mark_hk;
  std::string switch_text_;  // the switch label that a press replaces
  bool switch_held_ = false;  // the switch shows its hotkey until released
  std::unique_ptr<SettingsWindow> _settings_win;
  std::unique_ptr<TrayIcon> _tray_icon;
};

}  // namespace qv
