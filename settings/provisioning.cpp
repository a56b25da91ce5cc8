#include "settings/provisioning.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Entry {
  const char* name;
  std::string Provisioning::*field;
};

constexpr Entry ENTRIES[] = {
    {"QUORVANTIS_YOUDAO_APP_KEY", &Provisioning::youdao_app_key},
    {"QUORVANTIS_YOUDAO_APP_SECRET", &Provisioning::youdao_app_secret},
    {"QUORVANTIS_YOUDAO_URL", &Provisioning::youdao_url},
    {"QUORVANTIS_PROXY_URL", &Provisioning::proxy_url},
    {"QUORVANTIS_MYMEMORY_URL", &Provisioning::mymemory_url},
    {"QUORVANTIS_PROXY_CLIENT_ID", &Provisioning::proxy_client_id},
    {"QUORVANTIS_PROXY_CLIENT_SECRET", &Provisioning::proxy_client_secret},
    {"QUORVANTIS_PROXY_BOOTSTRAP_LABEL", &Provisioning::proxy_bootstrap_label},
    {"QUORVANTIS_PROXY_BOOTSTRAP_SALT", &Provisioning::proxy_bootstrap_salt},
    {"QUORVANTIS_PROXY_DEFAULT_SALT", &Provisioning::proxy_default_salt},
    {"QUORVANTIS_CA_BUNDLE", &Provisioning::ca_bundle},
};

// Public addresses of the outside services; they are no secret.
constexpr const char* PUBLIC_YOUDAO_URL = "https://openapi.youdao.com";
constexpr const char* PUBLIC_MYMEMORY_URL = "https://api.mymemory.translated.net";

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The file's text, or nothing when it is missing, unreadable or open to other users.
std::string read_private_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  } else {
    std::printf("[配置] 密钥文件未采用（须为本用户所有且仅本用户可读写）: %s\n", path.c_str());
    std::fflush(stdout);
  }
  ::close(fd);
  return text;
}

std::map<std::string, std::string, std::less<>> parse_lines(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string_view::npos) continue;
    values[std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
  }
  return values;
}

}  // namespace

fs::path default_secrets_file() {
  if (const char* named = std::getenv("QUORVANTIS_SECRETS_FILE"); named && *named) return named;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "quorvantis" / "secrets";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config" / "quorvantis" / "secrets";
}

Provisioning load_provisioning() { return load_provisioning(default_secrets_file()); }

Provisioning load_provisioning(const fs::path& secrets_file) {
  const auto from_file = parse_lines(read_private_file(secrets_file));
  Provisioning p;
  for (const Entry& e : ENTRIES) {
    if (const char* value = std::getenv(e.name)) {
      p.*e.field = value;
    } else if (auto it = from_file.find(e.name); it != from_file.end()) {
      p.*e.field = it->second;
    }
  }
  if (p.youdao_url.empty()) p.youdao_url = PUBLIC_YOUDAO_URL;
  if (p.mymemory_url.empty()) p.mymemory_url = PUBLIC_MYMEMORY_URL;
  return p;
}

const char* set_or_not(const std::string& value) { return value.empty() ? "not set" : "set"; }

}  // namespace qv
