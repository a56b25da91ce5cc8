#pragma once
// Starting the program when the user logs in: an XDG autostart entry ("<name>.desktop" in
// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart) whose Exec runs the executable.
#include <filesystem>
#include <string>

namespace qv::platform {

// The program's own executable, the one an autostart entry starts.
std::filesystem::path autostart_executable();

// The command line the entry stores for `executable`: its full path in double quotes, escaped so that a
// desktop-entry reader gets the path back unchanged whatever blanks, quotes, '$', '\' or '%' it holds.
std::string autostart_command(const std::filesystem::path& executable);

std::filesystem::path autostart_entry_path(const std::string& name);

// Writes (or replaces) the entry; false with the reason in `error`.
bool write_autostart_entry(const std::string& name, const std::filesystem::path& executable, std::string& error);
// Removes the entry; an entry that is not there counts as removed.
bool remove_autostart_entry(const std::string& name, std::string& error);
// True when the entry exists and holds a non-empty command.
bool autostart_entry_present(const std::string& name);

}  // namespace qv::platform
