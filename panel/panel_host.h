#pragma once
// What the control panel needs of the application object that owns it.
#include "settings/config.h"

namespace qv {

class TextTranslator;

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  virtual Config& config() = 0;
  // The running translator, for the settings window's pathway change; null while there is none.
  virtual TextTranslator* translator() = 0;
  virtual bool enabled() const = 0;
  virtual void toggle_enabled() = 0;
  virtual void start_screenshot_translation() = 0;
  virtual void start_range_mark() = 0;
  virtual void stop() = 0;
  // The header's "☰": the main window hides and the mini bar stands in for it.
  virtual void enter_minimal_mode() = 0;
  // A captured hotkey changed: the floats bind their annotation-tool keys anew.
  virtual void rebind_float_hotkeys() = 0;
};

}  // namespace qv
