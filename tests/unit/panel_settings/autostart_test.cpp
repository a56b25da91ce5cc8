// The log-in autostart entry in a private XDG config folder: its exact text, the quoting of awkward paths,
// removal, and the console line of a failure.
#include "panel/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/process.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line endings as they are on disk, so the entry's exact bytes can be
// compared. A file that can't be opened reads as an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points XDG_CONFIG_HOME and HOME into a fresh temporary folder so that the tests never touch the
// real autostart entry. The environment belongs to the whole process, hence the restoring in
// TearDown(). The xdg folder is only named, not created, so enabling has to make the folders
// itself.
class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("autostart");
    // Failing here leaves before the environment is changed, so TearDown() has nothing to put
    // back.
    ASSERT_FALSE(dir_.empty());
    for (const char* var : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(var);
      // The value is copied because setenv() may invalidate the pointer from getenv(). nullopt
      // keeps a variable that was unset apart from one that was empty, and TearDown() unsets the
      // former again.
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [var, v] : saved_) v ? ::setenv(var, v->c_str(), 1) : ::unsetenv(var);
    fs::remove_all(dir_);
  }
  fs::path entry() const { return dir_ / "xdg" / "autostart" / "QuorvantisTranslate.desktop"; }

  fs::path dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Two layers of escaping apply. Inside the quotes a double quote, backtick, dollar sign or
// backslash gets a backslash in front, and then the backslashes are doubled for the file's string
// syntax: $ becomes \\$ and a single backslash becomes four. A percent sign is doubled so it isn't
// read as a field code. A line break or tab belongs to the string syntax alone and becomes a
// single backslash with its letter.
TEST(AutostartCommand, QuotesThePathByTheDesktopEntryRules) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/usr/bin/quorvantis", R"("/usr/bin/quorvantis")"},
      {"/opt/Quorvantis Translate/quorvantis", R"("/opt/Quorvantis Translate/quorvantis")"},
      {R"(/opt/say "hi"/q)", R"("/opt/say \\"hi\\"/q")"},
      {"/opt/it's/q", R"("/opt/it's/q")"},
      {"/opt/$HOME/q", R"("/opt/\\$HOME/q")"},
      {"/opt/`id`/q", R"("/opt/\\`id\\`/q")"},
      {R"(/opt/a\b/q)", R"("/opt/a\\\\b/q")"},
      {"/opt/100%/q", R"("/opt/100%%/q")"},
      {"/opt/a\nb\tc/q", R"("/opt/a\nb\tc/q")"},
      {"/opt/岚枢 翻译/q", R"("/opt/岚枢 翻译/q")"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::autostart_command(c.path), c.exec) << c.path;
}

TEST_F(AutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
  const AutoStart autostart("/opt/Quorvantis Translate/quorvantis");
  EXPECT_FALSE(autostart.is_auto_start_enabled());
  ASSERT_TRUE(autostart.set_auto_start(true));
  EXPECT_EQ(read_file(entry()),
            "[Desktop Entry]\nType=Application\nName=Quorvantis Translate\n"
            "Exec=\"/opt/Quorvantis Translate/quorvantis\"\n");
  EXPECT_TRUE(autostart.is_auto_start_enabled());
  // No half-written or leftover sibling may remain in the folder next to the finished entry.
  EXPECT_FALSE(fs::exists(entry().string() + ".tmp"));

  ASSERT_TRUE(autostart.set_auto_start(true)) << "enabling twice replaces the entry";
  ASSERT_TRUE(autostart.set_auto_start(false));
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_FALSE(autostart.is_auto_start_enabled());
  EXPECT_TRUE(autostart.set_auto_start(false)) << "an entry that is not there counts as removed";
}

TEST_F(AutostartTest, AnEntryCountsOnlyWithACommandAndWhileTheDesktopKeepsItOn) {
  fs::create_directories(entry().parent_path());
  struct Case {
    const char* text;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/somewhere/else\n", true},  // whatever path it holds
      {"[Desktop Entry]\r\nExec=x\r\n", true},
      {"[Desktop Entry]\nType=Application\nExec=\n", false},
      {"[Desktop Entry]\nType=Application\n", false},
      {"[Desktop Action x]\nExec=/bin/x\n", false},
      // Switched off by the desktop, the entry kept.
      {"[Desktop Entry]\nExec=/bin/q\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\nExec=/bin/q\n", false},
      {"[Desktop Entry]\nExec=/bin/q\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=/bin/q\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nExec=/bin/q\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const auto& c : cases) {
    std::ofstream(entry(), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(AutoStart("/bin/q").is_auto_start_enabled(), c.enabled) << c.text;
  }
}

// An empty or relative XDG_CONFIG_HOME is treated like an unset one, as the XDG base directory
// rules require, and the path then goes through .config under HOME.
TEST_F(AutostartTest, ConfigFolderFallsBackToHome) {
  for (const char* xdg : {"", "relative/xdg"}) {
    ::setenv("XDG_CONFIG_HOME", xdg, 1);
    EXPECT_EQ(platform::autostart_entry_path("QuorvantisTranslate"),
              dir_ / "home" / ".config" / "autostart" / "QuorvantisTranslate.desktop")
        << '"' << xdg << '"';
  }
}

TEST_F(AutostartTest, FailuresPrintOneLineAndReturnFalse) {
  // A plain file where the config folder should be: the entry's folder cannot be made.
  std::ofstream(dir_ / "blocker") << "x";
  ::setenv("XDG_CONFIG_HOME", (dir_ / "blocker").c_str(), 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AutoStart("/bin/q").set_auto_start(true));
  const std::string enable_out = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match only at the very start, so this checks the prefix; the rest of
  // the line depends on the system's error text.
  EXPECT_EQ(enable_out.rfind("[AutoStart] 启用失败: ", 0), 0u) << enable_out;
  EXPECT_NE(enable_out.find("blocker"), std::string::npos) << "the error says where";

  // A folder with content where the entry should be cannot be removed.
  ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
  // With a folder inside it, the path can't be removed as a plain file or as an empty folder,
  // which forces the failure.
  fs::create_directories(entry() / "inside");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AutoStart("/bin/q").set_auto_start(false));
  const std::string disable_out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(disable_out.rfind("[AutoStart] 禁用失败: ", 0), 0u) << disable_out;

  // The blocking folder has to go, otherwise the checks below that no entry exists would fail on
  // it.
  fs::remove_all(entry());
  struct Refused {
    const char* path;
    const char* why;
  };
  // autostart_command() can encode a line break, but enabling still refuses a path that holds one,
  // as it does a path that isn't valid UTF-8. Each refusal names its reason and leaves no entry
  // behind.
  const Refused refused[] = {{"/opt/\xff/q", "UTF-8"}, {"/opt/a\nb/q", "换行"}, {"/opt/a\rb/q", "换行"}};
  for (const auto& r : refused) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AutoStart(r.path).set_auto_start(true)) << r.why;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("[AutoStart] 启用失败: ", 0), 0u) << out;
    EXPECT_NE(out.find(r.why), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(entry())) << r.why;
  }
}

// Unset, empty and relative values are equally unusable, so neither variable yields a folder.
// Disabling fails here too, although removing an absent entry normally succeeds: without a folder
// there is no telling whether an entry exists.
TEST_F(AutostartTest, WithoutAUsableConfigFolderEnableAndDisableFail) {
  const std::pair<const char*, const char*> homes[] = {{nullptr, nullptr}, {"", ""}, {"rel/xdg", "rel/home"}};
  for (const auto& [xdg, home] : homes) {
    xdg ? ::setenv("XDG_CONFIG_HOME", xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    home ? ::setenv("HOME", home, 1) : ::unsetenv("HOME");
    for (const bool enable : {true, false}) {
      testing::internal::CaptureStdout();
      EXPECT_FALSE(AutoStart("/bin/q").set_auto_start(enable)) << enable << " HOME=" << (home ? home : "(unset)");
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                std::string("[AutoStart] ") + (enable ? "启用" : "禁用") + "失败: 找不到用户配置文件夹\n");
    }
    // The query has no error to report and simply answers no.
    EXPECT_FALSE(AutoStart("/bin/q").is_auto_start_enabled());
  }
}

}  // namespace
}  // namespace qv
