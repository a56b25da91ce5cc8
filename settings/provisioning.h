#pragma once
// Secrets and service addresses handed to the program at run time. Each value comes from its QUORVANTIS_*
// environment variable or, when that is unset or empty, from the user's secrets file, which the program only reads.
// No secret has a built-in value, and none is ever printed, logged or saved: describe values with set_or_not.
//
// Secrets file: $QUORVANTIS_SECRETS_FILE, else $XDG_CONFIG_HOME/quorvantis/secrets, else
// ~/.config/quorvantis/secrets. One "NAME=value" per line with the variable names below, optionally after
// "export "; blanks around name and value are dropped, a value may stand in double or single quotes, a leading
// UTF-8 byte order mark and lines starting with '#' are skipped, unknown names are ignored. A line that cannot be
// read is skipped and named by its number in one "[配置]" line. The file is used only when it is a regular file of
// at most 64 KB owned by the user with no group or other permissions.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct Provisioning {
  std::string youdao_app_key;         // QUORVANTIS_YOUDAO_APP_KEY
  std::string youdao_app_secret;      // QUORVANTIS_YOUDAO_APP_SECRET
  std::string youdao_url;             // QUORVANTIS_YOUDAO_URL, base address; default the public Youdao API
  std::string proxy_url;              // QUORVANTIS_PROXY_URL, base address; no default
  std::string mymemory_url;           // QUORVANTIS_MYMEMORY_URL, base address; default the public MyMemory API
  std::string proxy_client_id;        // QUORVANTIS_PROXY_CLIENT_ID
  std::string proxy_client_secret;    // QUORVANTIS_PROXY_CLIENT_SECRET
  std::string proxy_bootstrap_label;  // QUORVANTIS_PROXY_BOOTSTRAP_LABEL
  std::string proxy_bootstrap_salt;   // QUORVANTIS_PROXY_BOOTSTRAP_SALT
  std::string proxy_default_salt;     // QUORVANTIS_PROXY_DEFAULT_SALT, stands in for an empty bootstrap salt
  std::string ca_bundle;              // QUORVANTIS_CA_BUNDLE, a PEM file; empty: the system's bundle
};

struct SecretsLines {
  std::map<std::string, std::string, std::less<>> values;
  std::vector<size_t> unreadable;  // line numbers, from 1
};
// The secrets file's text read into names and values.
SecretsLines parse_secrets_lines(std::string_view text);

// Reads the environment and the secrets file.
Provisioning load_provisioning();
Provisioning load_provisioning(const std::filesystem::path& secrets_file);

std::filesystem::path default_secrets_file();

// "set" or "not set": the only way a provisioned value may be shown.
const char* set_or_not(const std::string& value);

}  // namespace qv
