#include "settings/provisioning.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Pairs a variable name with the member it fills, so that one loop serves them all. A new field
// stays empty until it has a row in ENTRIES.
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

constexpr off_t MAX_FILE_BYTES = 64 * 1024;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The carriage return counts as a blank so that files with CRLF line ends read the same. The early
// return matters: for a text of blanks alone, substr would be given npos and throw.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The casts keep bytes above 0x7F from reaching the character tests as negative numbers, which is
// undefined. "A_1" passes; "1A", "A-B" and an empty name do not.
bool is_name(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A bare value as a shell reads it: a "#" after a blank starts a comment.
std::string_view without_comment(std::string_view raw) {
  for (size_t i = 1; i < raw.size(); ++i)
    if (raw[i] == '#' && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) return raw.substr(0, i);
  return raw;
}

// A value as written after "=": bare (blanks around it and a trailing comment dropped), in double quotes (with \"
// and \\ escaped) or in single quotes (taken as written); after a closing quote only blanks or a "#" comment may
// follow.
std::optional<std::string> read_value(std::string_view raw) {
  if (const std::string_view value = trim(raw); value.empty() || (value[0] != '"' && value[0] != '\''))
    return std::string(trim(without_comment(raw)));
  raw = trim(raw);
  const char quote = raw[0];
  std::string value;
  for (size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == quote) {
      const std::string_view rest = trim(raw.substr(i + 1));
      if (!rest.empty() && rest[0] != '#') return std::nullopt;
      return value;
    }
    if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) ++i;
    value += raw[i];
  }
  return std::nullopt;  // no closing quote
}

// The file's text, or nothing when it is missing, unreadable or open to other users.
std::string read_private_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat st {};
  // Asks the opened descriptor rather than the path, so the answers belong to the very file that
  // is read below.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const char* refusal = nullptr;
  // Mode 0600 passes; 0640 is refused because 0640 & 077 leaves 040.
  if (!regular || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    refusal = "[配置] 密钥文件未采用（须为本用户所有且仅本用户可读写）: ";
  else if (st.st_size > MAX_FILE_BYTES)
    refusal = "[配置] 密钥文件过大，未采用: ";
  if (refusal) {
    std::printf("%s%s\n", refusal, path.c_str());
    std::fflush(stdout);
  } else {
    char buffer[4096];
    ssize_t n;
    // The size was checked, but the file may grow while it is read.
    while (text.size() < static_cast<size_t>(MAX_FILE_BYTES) && (n = ::read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// Names the unreadable lines by number only: a line may hold a secret.
void report_unreadable(const fs::path& path, const std::vector<size_t>& lines) {
  if (lines.empty()) return;
  std::string numbers;
  for (size_t n : lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
  std::printf("[配置] 密钥文件中无法读取的行已忽略: %s 第%s行\n", path.c_str(), numbers.c_str());
  std::fflush(stdout);
}

}  // namespace

SecretsLines parse_secrets_lines(std::string_view text) {
  SecretsLines out;
  if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
  // Blank and comment lines are counted too, so a reported number matches the line in an editor.
  for (size_t number = 1; !text.empty(); ++number) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("export ") || line.starts_with("export\t")) line = trim(line.substr(7));
    const auto eq = line.find('=');
    const std::string_view name = eq == std::string_view::npos ? std::string_view{} : trim(line.substr(0, eq));
    // Without an '=' the name is empty and fails is_name, so read_value is not reached with eq at
    // npos.
    std::optional<std::string> value = is_name(name) ? read_value(line.substr(eq + 1)) : std::nullopt;
    // A name given twice keeps its last readable value.
    if (value) out.values[std::string(name)] = std::move(*value);
    else out.unreadable.push_back(number);
  }
  return out;
}

fs::path default_secrets_file() {
  if (const char* named = std::getenv("QUORVANTIS_SECRETS_FILE"); named && *named) return named;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "quorvantis" / "secrets";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config" / "quorvantis" / "secrets";
}

Provisioning load_provisioning() { return load_provisioning(default_secrets_file()); }

Provisioning load_provisioning(const fs::path& secrets_file) {
  const SecretsLines file = parse_secrets_lines(read_private_file(secrets_file));
  report_unreadable(secrets_file, file.unreadable);
  const auto& from_file = file.values;
  Provisioning p;
  for (const Entry& e : ENTRIES) {
    // A variable that is set but empty leaves the file's value in force.
    if (const char* value = std::getenv(e.name); value && *value) {
      p.*e.field = value;
    } else if (auto it = from_file.find(e.name); it != from_file.end()) {
      p.*e.field = it->second;
    }
  }
  // Also replaces an address that the file gives as empty; proxy_url has no such fallback and
  // stays empty.
  if (p.youdao_url.empty()) p.youdao_url = PUBLIC_YOUDAO_URL;
  if (p.mymemory_url.empty()) p.mymemory_url = PUBLIC_MYMEMORY_URL;
  return p;
}

const char* set_or_not(const std::string& value) { return value.empty() ? "not set" : "set"; }

}  // namespace qv
