#include "platform/autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/utf8.h"

namespace qv::platform {
namespace {

constexpr const char* kNoConfigFolder = "找不到用户配置文件夹";
constexpr size_t kMaxEntryBytes = 64 * 1024;

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::filesystem::path config_home() {
  // Relative folders are invalid by the base-directory rules and are ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home && std::filesystem::path(home).is_absolute()) return std::filesystem::path(home) / ".config";
  return {};
}

// A line break would end the Exec line early for many desktop-entry readers, whatever the escaping.
bool has_line_break(const std::string& s) { return s.find_first_of("\n\r") != std::string::npos; }

// Whole-argument quoting: inside double quotes, '"', '`', '$' and '\' take a backslash.
std::string quote_argument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The string-value escapes, applied on top of the quoting, and '%' doubled so it is never a field code.
std::string escape_exec_value(const std::string& quoted) {
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '%': out += "%%"; break;
      default: out += c;
    }
  }
  return out;
}

std::string entry_text(const std::filesystem::path& executable) {
  return "[Desktop Entry]\nType=Application\nName=Quorvantis Translate\nExec=" + autostart_command(executable) +
         "\n";
}

void write_file_atomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  const auto tmp = path.parent_path() / (path.filename().string() + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(tmp, ignored);
      throw std::runtime_error("无法写入 " + tmp.string());
    }
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace

std::filesystem::path autostart_executable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::string autostart_command(const std::filesystem::path& executable) {
  return escape_exec_value(quote_argument(executable.string()));
}

std::filesystem::path autostart_entry_path(const std::string& name) {
  const auto home = config_home();
  return home.empty() ? home : home / "autostart" / (name + ".desktop");
}

bool write_autostart_entry(const std::string& name, const std::filesystem::path& executable, std::string& error) {
  const auto path = autostart_entry_path(name);
  // A desktop entry is UTF-8 only; a path that is not would give an entry no session starts.
  if (path.empty() || executable.empty()) {
    error = path.empty() ? kNoConfigFolder : "找不到程序文件";
    return false;
  }
  if (!utf8::valid(executable.string()) || !utf8::valid(path.string())) {
    error = "路径不是有效的 UTF-8";
    return false;
  }
  if (has_line_break(executable.string()) || has_line_break(path.string())) {
    error = "路径中含有换行符";
    return false;
  }
  try {
    write_file_atomically(path, entry_text(executable));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool remove_autostart_entry(const std::string& name, std::string& error) {
  const auto path = autostart_entry_path(name);
  if (path.empty()) {
    error = kNoConfigFolder;
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!ec) return true;
  error = std::filesystem::filesystem_error("cannot remove", path, ec).what();
  return false;
}

bool autostart_entry_present(const std::string& name) {
  const auto path = autostart_entry_path(name);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool in_main_group = false, has_command = false, switched_off = false;
  // An entry is a few lines; a huge file is read no further than this.
  for (size_t read = 0; read < kMaxEntryBytes && std::getline(in, line); read += line.size() + 1) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!in_main_group || equals == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
    // Desktops switch an entry off without removing it: hidden, or disabled in GNOME's own key.
    if (key == "Exec") has_command = !value.empty();
    else if (key == "Hidden") switched_off |= value == "true";
    else if (key == "X-GNOME-Autostart-enabled") switched_off |= value == "false";
  }
  return has_command && !switched_off;
}

}  // namespace qv::platform
