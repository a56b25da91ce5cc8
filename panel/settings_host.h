#pragma once
// What the settings window needs of the control panel and the application that own it.
#include <filesystem>

#include "settings/config.h"

namespace qv {

class TextTranslator;

class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  virtual Config& config() = 0;
  // The running translator, re-initialised when the pathway changes; null while there is none.
  virtual TextTranslator* translator() = 0;
  // The main window's pathway line ("翻译通路: " and the pathway's label) after a pathway change.
  virtual void refresh_pathway_line() = 0;
  // The main window's press labels and the current float's annotation-tool keys after a captured hotkey.
  virtual void refresh_hotkey_display() = 0;
  // The folder of the about texts.
  virtual std::filesystem::path resource_dir() const = 0;
};

}  // namespace qv
