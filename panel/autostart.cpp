/*
 * Passes each request to the platform's autostart functions under one fixed entry name. The object
 * holds only the executable's path, so a query reads the stored entry anew, and a failed change is
 * reported both as false and on the console.
 */
#include "panel/autostart.h"

#include <iostream>

namespace qv {

AutoStart::AutoStart(std::filesystem::path executable) : executable_(std::move(executable)) {}

bool AutoStart::set_auto_start(bool enable) const {
  std::string error;
  const bool ok = enable ? platform::write_autostart_entry(_AUTOSTART_APP_NAME, executable_, error)
                         : platform::remove_autostart_entry(_AUTOSTART_APP_NAME, error);
  if (!ok) std::cout << "[AutoStart] " << (enable ? "启用" : "禁用") << "失败: " << error << std::endl;
  return ok;
}

bool AutoStart::is_auto_start_enabled() const { return platform::autostart_entry_present(_AUTOSTART_APP_NAME); }

std::string AutoStart::_get_autostart_exe_path() const { return platform::autostart_command(executable_); }

}  // namespace qv
