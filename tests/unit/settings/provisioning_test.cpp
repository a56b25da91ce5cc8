#include "settings/provisioning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// A variable that load_provisioning comes to read should be added here, or a value set on the
// developer's machine could change the results.
const char* const NAMES[] = {"QUORVANTIS_YOUDAO_APP_KEY",
                             "QUORVANTIS_YOUDAO_APP_SECRET",
                             "QUORVANTIS_YOUDAO_URL",
                             "QUORVANTIS_PROXY_URL",
                             "QUORVANTIS_MYMEMORY_URL",
                             "QUORVANTIS_PROXY_CLIENT_ID",
                             "QUORVANTIS_PROXY_CLIENT_SECRET",
                             "QUORVANTIS_PROXY_BOOTSTRAP_LABEL",
                             "QUORVANTIS_PROXY_BOOTSTRAP_SALT",
                             "QUORVANTIS_PROXY_DEFAULT_SALT",
                             "QUORVANTIS_CA_BUNDLE"};

class SecretsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : NAMES) ::unsetenv(name);
    _dir = fs::temp_directory_path() / ("qv_secrets_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
    _file = _dir / "secrets";
  }
  void TearDown() override {
    for (const char* name : NAMES) ::unsetenv(name);
    fs::remove_all(_dir);
  }
  void write(const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(_file) << text;
    // The stream creates the file with the process's default permissions, which often let others
    // read it, and such a file is refused. The mode is therefore set before load runs.
    fs::permissions(_file, perms);
  }
  Provisioning load(std::string* console = nullptr) {
    ::testing::internal::CaptureStdout();
    Provisioning p = load_provisioning(_file);
    const std::string shown = ::testing::internal::GetCapturedStdout();
    // Callers that pass no pointer still have the output captured, so it does not mix with the
    // test log.
    if (console) *console = shown;
    return p;
  }
  fs::path _dir, _file;
};

TEST_F(SecretsFile, FileGivesValuesAndTheEnvironmentWinsPerVariable) {
  write(
      "# test secrets\n"
      "QUORVANTIS_YOUDAO_APP_KEY = key-from-file \n"
      "QUORVANTIS_YOUDAO_APP_SECRET=secret=with=equals\r\n"
      "QUORVANTIS_PROXY_URL=https://proxy.example\n"
      "QUORVANTIS_PROXY_CLIENT_ID=from-file\n"
      "not a setting\n"
      "QUORVANTIS_UNKNOWN=ignored\n"
      "\n");
  ::setenv("QUORVANTIS_PROXY_CLIENT_ID", "from-env", 1);
  ::setenv("QUORVANTIS_CA_BUNDLE", "/tmp/ca.pem", 1);
  std::string console;
  const Provisioning p = load(&console);
  EXPECT_EQ(console, "[配置] 密钥文件中无法读取的行已忽略: " + _file.string() + " 第6行\n");
  EXPECT_EQ(p.youdao_app_key, "key-from-file");
  // The first equals sign alone separates name and value, and the carriage return at the end is
  // cut.
  EXPECT_EQ(p.youdao_app_secret, "secret=with=equals");
  EXPECT_EQ(p.proxy_url, "https://proxy.example");
  EXPECT_EQ(p.proxy_client_id, "from-env");
  EXPECT_EQ(p.ca_bundle, "/tmp/ca.pem");
  EXPECT_EQ(p.proxy_client_secret, "");
  EXPECT_EQ(p.proxy_bootstrap_label, "") << "no built-in label";
  EXPECT_EQ(p.proxy_default_salt, "") << "no built-in salt";
  EXPECT_EQ(p.youdao_url, "https://openapi.youdao.com");
  EXPECT_EQ(p.mymemory_url, "https://api.mymemory.translated.net");
}

TEST_F(SecretsFile, AcceptsShellFormsAndNamesUnreadableLinesByNumberOnly) {
  write(
      "\xEF\xBB\xBFQUORVANTIS_YOUDAO_APP_KEY=after-bom\t# comment\n"
      "export QUORVANTIS_YOUDAO_APP_SECRET=\"quoted # not a comment\"\n"
      "QUORVANTIS_PROXY_URL='https://proxy.example'  # trailing comment\n"
      "QUORVANTIS_PROXY_CLIENT_ID=\"say \\\"hi\\\" \\\\ ok\"\n"
      "QUORVANTIS_PROXY_CLIENT_SECRET=\"unclosed-secret-value\n"
      "QUORVANTIS_PROXY_BOOTSTRAP_LABEL=\"closed\" trailing-secret-value\n"
      "just-a-secret-value-without-name\n"
      "=orphan-secret-value\n"
      "export\tQUORVANTIS_PROXY_DEFAULT_SALT=tabbed\n"
      "QUORVANTIS_CA_BUNDLE= # only a comment\n"
      "9QUORVANTIS_X=digit-led-secret-value\n"
      "QUORVANTIS_PROXY_BOOTSTRAP_SALT='single\\\\quoted'\n"
      "  QUORVANTIS_MYMEMORY_URL =  https://mm.example  \t\n"
      "QUORVANTIS_YOUDAO_URL=https://yd.example/#not-a-comment # a comment\n");
  ::setenv("QUORVANTIS_PROXY_URL", "", 1);
  std::string console;
  const Provisioning p = load(&console);
  EXPECT_EQ(p.youdao_app_key, "after-bom");
  EXPECT_EQ(p.youdao_app_secret, "quoted # not a comment");
  EXPECT_EQ(p.proxy_url, "https://proxy.example") << "an empty variable leaves the file's value";
  EXPECT_EQ(p.proxy_client_id, "say \"hi\" \\ ok");
  EXPECT_EQ(p.proxy_client_secret, "");
  EXPECT_EQ(p.proxy_bootstrap_label, "");
  EXPECT_EQ(p.proxy_default_salt, "tabbed");
  EXPECT_EQ(p.ca_bundle, "") << "a bare value is cut at a blank and \"#\", as a shell cuts it";
  EXPECT_EQ(p.youdao_url, "https://yd.example/#not-a-comment");
  EXPECT_EQ(p.proxy_bootstrap_salt, "single\\\\quoted") << "single quotes keep backslashes";
  EXPECT_EQ(p.mymemory_url, "https://mm.example");
  EXPECT_EQ(console, "[配置] 密钥文件中无法读取的行已忽略: " + _file.string() + " 第5, 6, 7, 8, 11行\n");
  EXPECT_EQ(console.find("secret-value"), std::string::npos) << "no value is shown";
}

TEST_F(SecretsFile, IsRefusedWhenTooLarge) {
  // The padding is one long comment and would parse, so size alone causes the refusal. The good
  // first line is lost with the rest.
  write("QUORVANTIS_YOUDAO_APP_KEY=k\n" + std::string(70000, '#'));
  std::string console;
  EXPECT_EQ(load(&console).youdao_app_key, "");
  EXPECT_EQ(console, "[配置] 密钥文件过大，未采用: " + _file.string() + "\n");
}

TEST_F(SecretsFile, IsRefusedWhenOthersMayReadOrWriteIt) {
  // One extra bit at a time on top of 0600, so a check that missed any of the three would show.
  for (fs::perms extra : {fs::perms::group_read, fs::perms::others_read, fs::perms::others_write}) {
    write("QUORVANTIS_YOUDAO_APP_SECRET=do-not-show\n", fs::perms::owner_read | fs::perms::owner_write | extra);
    std::string console;
    EXPECT_EQ(load(&console).youdao_app_secret, "");
    EXPECT_EQ(console, "[配置] 密钥文件未采用（须为本用户所有且仅本用户可读写）: " + _file.string() + "\n");
  }
}

TEST_F(SecretsFile, DefaultLocationSkipsEmptyVariables) {
  // Each row empties one more variable: the named file comes first, then the XDG folder, then
  // .config under HOME. An empty variable counts as unset.
  const struct {
    const char* named;
    const char* xdg;
    std::string file;
  } cases[] = {
      {"/run/named", "/xdg", "/run/named"},
      {"", "/xdg", "/xdg/quorvantis/secrets"},
      {"", "", "/home/someone/.config/quorvantis/secrets"},
  };
  const char* home = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved_home = home ? home : "";
  ::setenv("HOME", "/home/someone", 1);
  for (const auto& c : cases) {
    ::setenv("QUORVANTIS_SECRETS_FILE", c.named, 1);
    ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
    EXPECT_EQ(default_secrets_file(), c.file) << c.named << " " << c.xdg;
  }
  ::unsetenv("QUORVANTIS_SECRETS_FILE");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(SecretsFile, MissingFileGivesOnlyThePublicAddresses) {
  std::string console;
  const Provisioning p = load(&console);
  // A missing file is a normal state and prints nothing, unlike a refused one.
  EXPECT_EQ(console, "");
  EXPECT_EQ(p.youdao_app_key, "");
  EXPECT_EQ(p.proxy_url, "");
  // The result is a fixed word and not the value, so a key's state can be shown without the key.
  EXPECT_STREQ(set_or_not(p.youdao_app_key), "not set");
  EXPECT_STREQ(set_or_not(p.youdao_url), "set");
}

}  // namespace
}  // namespace qv
