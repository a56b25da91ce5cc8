#pragma once
// Starting the program at log-in. The desktop's autostart entry is the only record of it: the settings window's
// box is read from it, and the AUTO_START setting is written but never read back.
#include <filesystem>
#include <string>

#include "platform/autostart.h"

namespace qv {

class AutoStart {
 public:
  static constexpr const char* _AUTOSTART_APP_NAME = "QuorvantisTranslate";

  explicit AutoStart(std::filesystem::path executable = platform::autostart_executable());

  // True when the entry now matches the request; a failure prints one "[AutoStart]" line.
  bool set_auto_start(bool enable) const;
  bool is_auto_start_enabled() const;
  // The command the entry stores: the executable's full path in double quotes.
  std::string _get_autostart_exe_path() const;

 private:
  std::filesystem::path executable_;
};

}  // namespace qv
