#include "settings/config.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The console lines `fn` prints.
std::vector<std::string> printed_lines(const std::function<void()>& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return lines_of(::testing::internal::GetCapturedStdout());
}

// Gives two lower-case hex digits a byte, so the 32 bytes of a SHA-256 digest become 64
// characters.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

// A file that cannot be opened gives an empty string instead of an error, so tests that care
// whether a file is there ask fs::exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr uid_t kNobody = 65534;

// A forked child running `fn` as `uid` (0 keeps root); its console lines go to the file `out` when given.
pid_t start_child(uid_t uid, const std::function<int()>& fn, const fs::path& out = {}) {
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (!out.empty()) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
  }
  if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(99);
  const int status = fn();
  std::cout.flush();
  ::_exit(status);
}

int wait_child(pid_t pid) {
  int status = -1;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart.
    dir_ = fs::temp_directory_path() / ("qv_config_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = dir_ / ".quorvantis_user_config.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the bytes are on file before a
  // Config opens it. Earlier content is replaced.
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string read() { return slurp(path_); }
  fs::path dir_, path_;
};

// Two kinds of trouble are told apart. A file refused as a whole makes the load return false with
// one report and the built-in values; a readable file with a bad member returns true, and that
// member alone keeps its built-in, with one line for it.
TEST_F(ConfigFile, LoadCases) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    bool loaded;
    double cooldown;
    std::string pathway;
    int width;
    size_t reports;  // "[设置]" lines
  };
  // The last two rows belong together. Forty brackets inside a text, followed by an escaped quote,
  // must load, while forty real arrays inside the outer object, 41 levels, are refused although
  // the JSON is valid. The row with three wrong types expects three lines, one a member; an
  // integer is fine for a real key, but 400.5 is not for a whole-number key.
  const Case cases[] = {
      {"missing file", "", false, 0.2, "youdao", 400, 0},
      {"byte-order mark", "\xEF\xBB\xBF{\"COOLDOWN\": 0.5}", false, 0.2, "youdao", 400, 1},
      {"array", "[1, 2]", false, 0.2, "youdao", 400, 1},
      {"number", "42", false, 0.2, "youdao", 400, 1},
      {"string", "\"x\"", false, 0.2, "youdao", 400, 1},
      {"invalid UTF-8", "{\"TOOLTIP_FG\": \"\xff\xfe\"}", false, 0.2, "youdao", 400, 1},
      {"broken JSON", "{\"COOLDOWN\": ", false, 0.2, "youdao", 400, 1},
      {"nested a million deep", std::string(1 << 20, '['), false, 0.2, "youdao", 400, 1},
      {"number beyond a double", "{\"COOLDOWN\": 1e400}", false, 0.2, "youdao", 400, 1},
      {"only COOLDOWN", "{\"COOLDOWN\": 0.5}", true, 0.5, "youdao", 400, 0},
      {"integer for a real key", "{\"COOLDOWN\": 1}", true, 1.0, "youdao", 400, 0},
      {"wrong member types keep built-ins",
       "{\"RANGE_CAPTURE_WIDTH\": \"wide\", \"COOLDOWN\": true, \"TRANSLATION_PATHWAY\": 3}", true, 0.2, "youdao", 400,
       3},
      {"real for a whole-number key", "{\"RANGE_CAPTURE_WIDTH\": 400.5}", true, 0.2, "youdao", 400, 1},
      {"mymemory folds to youdao", "{\"TRANSLATION_PATHWAY\": \"mymemory\", \"RANGE_CAPTURE_WIDTH\": 640}", true, 0.2,
       "youdao", 640, 0},
      {"unknown members ignored", "{\"NOPE\": 1, \"SETTLE_TIME\": 9.0}", true, 0.2, "youdao", 400, 0},
      {"brackets inside a text are no nesting", "{\"RANGE_MODE\": \"" + std::string(40, '[') + "\\\"\", \"COOLDOWN\": 0.5}",
       true, 0.5, "youdao", 400, 0},
      {"valid but nested too deep", "{\"COOLDOWN\": 0.5, \"x\": " + std::string(40, '[') + std::string(40, ']') + "}",
       false, 0.2, "youdao", 400, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the file of the row before would still be there for a row that writes none.
    fs::remove(path_);
    if (!c.bytes.empty()) write(c.bytes);
    Config config(path_);
    bool loaded = false;
    const auto lines = printed_lines([&] { loaded = config.load_user_config(); });
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(lines.size(), c.reports) << (lines.empty() ? "" : lines[0]);
    // rfind with position 0 can match at the start alone, so this is a test for a prefix.
    for (const auto& l : lines) EXPECT_EQ(l.rfind("[设置] ", 0), 0u) << l;
    EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), c.cooldown);
    EXPECT_EQ(config.get(cfg::TRANSLATION_PATHWAY), c.pathway);
    EXPECT_EQ(config.get(cfg::RANGE_CAPTURE_WIDTH), c.width);
    EXPECT_DOUBLE_EQ(config.get(cfg::SETTLE_TIME), 0.15);  // never persisted
  }
}

TEST_F(ConfigFile, DamagedFileIsReportedAndKeptAsBadBeforeTheFirstSave) {
  const std::string damaged =
      "{\r\n  \"TOOLTIP_FONT_SIZE\": 18,\r\n  \"HOTKEY_TOGGLE\": \"f8\",\r\n  \"RANGE_CAPTURE_WIDTH\": 800,\r\n}";
  write(damaged);
  Config config(path_);
  bool loaded = true;
  const auto lines = printed_lines([&] { loaded = config.load_user_config(); });
  EXPECT_FALSE(loaded);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[设置] "), std::string::npos);
  EXPECT_NE(lines[0].find("parse error at line 5"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(path_.string() + ".bad"), std::string::npos) << lines[0];
  // The size 18 stands before the fault and is well formed, yet it is not taken: a file that fails
  // to parse gives no values at all.
  EXPECT_EQ(config.get(cfg::TOOLTIP_FONT_SIZE), 10);
  EXPECT_EQ(read(), damaged) << "loading alone changes nothing on disk";
  EXPECT_FALSE(fs::exists(path_.string() + ".bad"));

  ASSERT_TRUE(config.save_user_config());
  EXPECT_EQ(slurp(path_.string() + ".bad"), damaged);
  EXPECT_EQ(read(), config.to_file_text());
  // Later saves leave the kept copy alone.
  config.set(cfg::TOOLTIP_FONT_SIZE, 12);
  // If this save made a copy again, the .bad file would hold the output of the first save and the
  // user's damaged text would be lost.
  ASSERT_TRUE(config.save_user_config());
  EXPECT_EQ(slurp(path_.string() + ".bad"), damaged);
}

TEST_F(ConfigFile, OnlyARegularFileWithinTheLimitIsRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* report;  // part of the one "[设置]" line
    bool kept_as_bad;    // the next save keeps it beside the new file
  };
  const Case cases[] = {
      // A node of its own, not the system's /dev/zero: a faulty save must not replace a device others use.
      {"link to a zero device",
       [](const fs::path& p) {
         ASSERT_EQ(::mknod((p.parent_path() / "zero").c_str(), S_IFCHR | 0666, ::makedev(1, 5)), 0);
         fs::create_symlink(p.parent_path() / "zero", p);
       },
       "不是普通文件", false},
      {"FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "不是普通文件",
       false},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "不是普通文件", false},
      {"10 MB file",
       [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "{" << std::string(10 << 20, ' ') << "}"; },
       "超过 1048576 字节", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(path_);
    Config config(path_);
    bool loaded = true;
    const auto lines = printed_lines([&] { loaded = config.load_user_config(); });
    EXPECT_FALSE(loaded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.report), std::string::npos) << lines[0];
    EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), 0.2);

    bool saved = false;
    const auto save_lines = printed_lines([&] { saved = config.save_user_config(); });
    EXPECT_EQ(saved, c.kept_as_bad) << "a device, FIFO or folder is never replaced";
    EXPECT_EQ(fs::exists(path_.string() + ".lock"), c.kept_as_bad) << "nor given a lock file";
    EXPECT_EQ(fs::exists(path_.string() + ".bad"), c.kept_as_bad);
    if (!saved) {
      ASSERT_EQ(save_lines.size(), 1u);
      EXPECT_NE(save_lines[0].find("[设置] 保存设置失败: "), std::string::npos) << save_lines[0];
    }
  }
  EXPECT_EQ(fs::file_size(path_.string() + ".bad"), (10u << 20) + 2);
}

// A file aged by `seconds`, as a save killed that long ago leaves its temporary file.
void age(const fs::path& p, int seconds) {
  const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST_F(ConfigFile, SaveWritesThroughLinksKeepsTheModeAndClearsOnlyStaleTemporaries) {
  const fs::path real = dir_ / "real" / "settings.json";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "{\"COOLDOWN\": 0.5}";
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(dir_ / "middle", path_);
  fs::create_symlink(fs::path("real") / "settings.json", dir_ / "middle");  // relative to the link's folder
  const fs::path killed = real.string() + ".tmp", killed_too = real.string() + ".tmp.Ab12Cd",
                 in_progress = real.string() + ".tmp.Xy34Zw", kept_link = real.string() + ".tmp.link";
  for (const auto& p : {killed, killed_too, in_progress}) std::ofstream(p) << "left by a save";
  fs::create_symlink(real, kept_link);
  for (const auto& p : {killed, killed_too, kept_link}) age(p, 61);
  age(in_progress, 30);

  Config config(path_);
  ASSERT_TRUE(config.load_user_config());
  EXPECT_FALSE(fs::exists(killed)) << "removed at start";
  EXPECT_FALSE(fs::exists(killed_too));
  EXPECT_TRUE(fs::exists(in_progress)) << "another instance may be writing it";
  EXPECT_TRUE(fs::is_symlink(kept_link)) << "only plain files are removed";
  fs::remove(in_progress);
  fs::remove(kept_link);
  config.set(cfg::COOLDOWN, 0.7);
  ASSERT_TRUE(config.save_user_config());

  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "middle"));
  EXPECT_EQ(slurp(real), config.to_file_text());
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(real.parent_path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"settings.json", "settings.json.lock"}));
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));

  // A link to a file not yet there: the file is made at the link's end, for its owner only.
  fs::remove(real);
  ASSERT_TRUE(config.save_user_config());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_regular_file(real));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Run as an ordinary user (the tests run as root, who may read and write anything), and as root.
TEST_F(ConfigFile, AFileTheUserCannotReadOrItsOwnerMayNotWriteIsNeverReplaced) {
  const std::string mine = "{\"TOOLTIP_FONT_SIZE\": 18, \"HOTKEY_TOGGLE\": \"f8\"}";
  struct Case {
    const char* name;
    uid_t user;
    mode_t mode;
    bool read;         // the start could read it
    bool kept_as_bad;  // once the mode is mended, the next save keeps the old file as ".bad"
  };
  const Case cases[] = {
      {"unreadable, as a user", kNobody, 0000, false, true},
      {"read-only, as a user", kNobody, 0444, true, false},
      {"no write bit for the owner, as root", 0, 0444, true, false},
      {"no bits at all, as root", 0, 0000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(mine);
    ASSERT_EQ(::chown(dir_.c_str(), c.user, c.user), 0);
    ASSERT_EQ(::chown(path_.c_str(), c.user, c.user), 0);
    ::chmod(path_.c_str(), c.mode);
    const fs::path out = fs::temp_directory_path() / ("qv_config_out_" + std::to_string(::getpid()));
    const int status = wait_child(start_child(c.user, [&] {
      Config config(path_);
      if (config.load_user_config() != c.read) return 1;
      config.set(cfg::TOOLTIP_FONT_SIZE, 11);
      if (config.save_user_config() || config.save_user_config()) return 2;
      if (config.get(cfg::TOOLTIP_FONT_SIZE) != 11) return 3;  // the values in use stay as set
      std::cout << "-- mended" << std::endl;
      ::chmod(path_.c_str(), 0640);
      if (slurp(path_) != mine) return 4;
      return config.save_user_config() ? 0 : 5;
    }, out));
    const auto lines = lines_of(slurp(out));
    fs::remove(out);
    EXPECT_EQ(status, 0);
    // The load's line when it could not read, one line for both refused saves, and one when the old file is kept.
    ASSERT_EQ(lines.size(), c.read ? 2u : 4u);
    const size_t refused = c.read ? 0 : 1;
    if (!c.read) {
      EXPECT_NE(lines[0].find("无法读取设置文件"), std::string::npos) << lines[0];
      EXPECT_EQ(lines[3], "[设置] 之前无法读取的设置文件已保留为 " + path_.string() + ".bad");
    }
    EXPECT_EQ(lines[refused].rfind("[设置] 保存设置失败: " + path_.string() + ": ", 0), 0u) << lines[refused];
    EXPECT_NE(lines[refused].find(std::strerror(EACCES)), std::string::npos);
    EXPECT_EQ(lines[refused + 1], "-- mended");
    EXPECT_EQ(fs::exists(path_.string() + ".bad"), c.kept_as_bad);
    if (c.kept_as_bad) {
      EXPECT_EQ(slurp(path_.string() + ".bad"), mine);
    }
    EXPECT_NE(read().find("\"TOOLTIP_FONT_SIZE\": 11,"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, c.user);
  }
}

TEST_F(ConfigFile, ServiceFoldsAndFileKeepsItUntilSave) {
  write("{\"TRANSLATION_SERVICE\": \"mymemory\"}");
  Config config(path_);
  ASSERT_TRUE(config.load_user_config());
  EXPECT_EQ(config.get(cfg::TRANSLATION_SERVICE), "youdao");
  // Folding happens in memory; the load leaves the old name on disk, and the save below replaces
  // it.
  EXPECT_NE(read().find("mymemory"), std::string::npos);
  ASSERT_TRUE(config.save_user_config());
  EXPECT_EQ(read().find("mymemory"), std::string::npos);
}

TEST_F(ConfigFile, RestoreWritesTheExactFormat) {
  Config config(path_);
  config.set(cfg::YOUDAO_DOMAIN, "game");
  config.set(cfg::TRANSLATION_SERVICE, "custom");
  config.set(cfg::RANGE_MODE, "中文 \"引号\" \\ 换\n行");
  ASSERT_TRUE(config.restore_defaults());
  // Restore values are a set of their own: COOLDOWN goes to 0.1 here, while a Config without a
  // file starts at 0.2.
  EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), 0.1);
  EXPECT_EQ(config.get(cfg::YOUDAO_DOMAIN), "general");
  EXPECT_EQ(config.get(cfg::TRANSLATION_SERVICE), "custom");

  const std::string text = read();
  EXPECT_EQ(text.rfind("{\r\n  \"RANGE_CAPTURE_WIDTH\": 400,\r\n  \"RANGE_CAPTURE_HEIGHT\": 300,\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\n  \"COOLDOWN\": 0.1,\r\n"), std::string::npos);
  // A whole real keeps its ".0", so 3.0 is not written as the integer 3.
  EXPECT_NE(text.find("\r\n  \"OVERLAY_PROTECT_SEC\": 3.0,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"LINE_GROUP_RATIO\": 0.55,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"ENABLE_MENU_WORDS\": true,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"TRANSLATION_SERVICE\": \"custom\",\r\n"), std::string::npos);
  // The expected ending is 34 characters long. It also shows that the last member has no comma and
  // that nothing follows the closing brace.
  EXPECT_EQ(text.substr(text.size() - 34), "\r\n  \"INDICATOR_MODE\": \"spinner\"\r\n}");
  // 60 members, one a line, between the braces.
  size_t lines = 0;
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  // One break follows the opening brace and one follows each of the 60 members, which makes 61.
  EXPECT_EQ(lines, 61u);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n") + 1);  // no bare line feeds
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
}

TEST_F(ConfigFile, RestoredFileIsTheKnownFileByteForByte) {
  Config config(path_);
  config.set(cfg::TOOLTIP_FONT_SIZE, 18);
  ASSERT_TRUE(config.restore_defaults());
  const std::string text = read();
  // A changed restore value, key name, key order or number format alters this text, so size and
  // digest must then be updated together. The size also matters to the file-size limit in
  // SaveThatCannotWriteEverythingLeavesTheOldFileWhole, which must stay below it.
  EXPECT_EQ(text.size(), 1847u);
  EXPECT_EQ(sha256_hex(text), "289935cb50e5d06596b2a155197e3e72b40297e25f9cc8c9a59a06b3950ee83e") << text;
}

TEST_F(ConfigFile, TextsRoundTripUnescaped) {
  Config config(path_);
  config.set(cfg::RANGE_MODE, "红色\t\"q\"\\");
  ASSERT_TRUE(config.save_user_config());
  EXPECT_NE(read().find("\"RANGE_MODE\": \"红色\\t\\\"q\\\"\\\\\""), std::string::npos);
  Config again(path_);
  ASSERT_TRUE(again.load_user_config());
  EXPECT_EQ(again.get(cfg::RANGE_MODE), "红色\t\"q\"\\");
}

TEST_F(ConfigFile, FailedSaveSaysWhyAndKeepsValues) {
  Config config(dir_ / "missing-folder" / "settings.json");
  config.set(cfg::COOLDOWN, 0.7);
  bool saved = true;
  const auto lines = printed_lines([&] { saved = config.save_user_config(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[设置] 保存设置失败: "), std::string::npos);
  EXPECT_NE(lines[0].find(std::strerror(ENOENT)), std::string::npos) << lines[0];
  // Returns true although this path could not be saved a moment ago, so a true result speaks for
  // the values and is no proof of a file on disk.
  EXPECT_TRUE(config.restore_defaults());
  EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), 0.1);
}

TEST_F(ConfigFile, SaveThatCannotWriteEverythingLeavesTheOldFileWhole) {
  write("{\"COOLDOWN\": 0.5}");
  Config config(path_);
  ASSERT_TRUE(config.load_user_config());
  // A full disk, as the kernel reports it to a process with a small file-size limit.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with EFBIG instead, so this must come before the limit is lowered.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Lowers the soft limit and leaves the hard one, since an unprivileged process could not raise a
  // lowered hard limit again.
  small.rlim_cur = 1000;  // the file is 1847 bytes
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool saved = true;
  // The limit holds for the whole process, including the file gtest captures stdout into, so the
  // report itself has to stay under 1000 bytes.
  const auto lines = printed_lines([&] { saved = config.save_user_config(); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit is lifted first, so no write can meet the default signal action. Both are back
  // before the assertions, because a failed ASSERT leaves the test at once.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::strerror(EFBIG)), std::string::npos) << lines[0];
  EXPECT_EQ(read(), "{\"COOLDOWN\": 0.5}");
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
}

TEST_F(ConfigFile, RealsInExponentFormKeepAPointAndReadBack) {
  Config config(path_);
  config.set(cfg::COOLDOWN, 1e-05);
  config.set(cfg::JUMP_THRESHOLD, 1.5e-07);
  config.set(cfg::OVERLAY_PROTECT_SEC, 3000.0);
  ASSERT_TRUE(config.save_user_config());
  // A plain conversion would give 1e-05; the ".0" is put before the exponent so that the text
  // still looks like a real.
  EXPECT_NE(read().find("\"COOLDOWN\": 1.0e-05,"), std::string::npos);
  EXPECT_NE(read().find("\"JUMP_THRESHOLD\": 1.5e-07,"), std::string::npos);
  EXPECT_NE(read().find("\"OVERLAY_PROTECT_SEC\": 3000.0,"), std::string::npos);
  Config again(path_);
  ASSERT_TRUE(again.load_user_config());
  // Compared exactly, not nearly: the written digits must read back as the same double.
  EXPECT_EQ(again.get(cfg::COOLDOWN), 1e-05);
  EXPECT_EQ(again.get(cfg::JUMP_THRESHOLD), 1.5e-07);
}

// Every numeric and hotkey setting, fed values a hand-edited or damaged file may hold: what the program then uses.
TEST_F(ConfigFile, OddValuesFallBackToTheBuiltInWithOneLineNamingTheKey) {
  std::vector<std::string> numeric, hotkeys;
  for (const auto& k : Config::persist_keys()) {
    const auto v = *Config::builtin_value(k);
    if (std::holds_alternative<int>(v) || std::holds_alternative<double>(v)) numeric.push_back(k);
    if (k.rfind("HOTKEY_", 0) == 0) hotkeys.push_back(k);
  }
  ASSERT_FALSE(numeric.empty());
  ASSERT_EQ(hotkeys.size(), 19u);
  const std::string huge_text(Config::kMaxFileBytes - 64, 'x');  // as much as a file may hold
  const std::vector<std::string> odd_numbers = {
      "-1", "2147483647", "-2147483648", "9223372036854775807", "1e308", "-1e308", "\"400\"", "null", "[]", "{}", "true"};
  const std::vector<std::string> odd_hotkeys = {
      "\"alt+f9999999999\"", "\"alt+f36\"", "\"f0\"", "\"alt+\"", "\"\"",       "\"ALT+1\"",
      "\"alt+shift+1\"",     "\"alt+alt+1\"", "\"alt+\\u00a7\"", "\"alt+A\"", "\"alt+ \"", "\"alt+\\u0001\"", "\"alt+esc\"", "\"alt+f01\"", "\"" + huge_text + "\"", "7"};
  auto check = [&](const std::string& key, const std::string& literal) {
    SCOPED_TRACE(key + " = " + literal.substr(0, 40));
    write("{\"" + key + "\": " + literal + "}");
    Config config(path_);
    const auto lines = printed_lines([&] { EXPECT_TRUE(config.load_user_config()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[设置] " + key + " ", 0), 0u) << lines[0];
    EXPECT_LT(lines[0].size(), 200u) << "the value is never echoed";
    EXPECT_EQ(*config.get_value(key), *Config::builtin_value(key));
  };
  for (const auto& key : numeric)
    for (const auto& literal : odd_numbers) check(key, literal);
  for (const auto& key : hotkeys)
    for (const auto& literal : odd_hotkeys) check(key, literal);
  check("TOOLTIP_FG", "\"#" + huge_text + "\"");
  check("TOOLTIP_FG", "\"" + huge_text + "\"");
  check("TOOLTIP_FG", "\"#12345\"");
  check("RANGE_MODE", "\"" + huge_text + "\"");
}

TEST_F(ConfigFile, ValuesAtTheEdgesOfWhatAKeyAllows) {
  struct Case {
    const char* key;
    Config::Value value;
    bool kept;
  };
  const Case cases[] = {
      {"RANGE_CAPTURE_WIDTH", 10, true},           {"RANGE_CAPTURE_WIDTH", 9, false},
      {"RANGE_CAPTURE_WIDTH", 10000, true},        {"RANGE_CAPTURE_WIDTH", 10001, false},
      {"RANGE_CAPTURE_HEIGHT", 10, true},          {"RANGE_CAPTURE_HEIGHT", 0, false},
      {"SMART_EXTEND_PX", 0, true},                {"SMART_EXTEND_PX", 5000, true},
      {"SMART_EXTEND_PX", 5001, false},            {"TOOLTIP_FONT_SIZE", 1, true},
      {"TOOLTIP_FONT_SIZE", 100, true},            {"TOOLTIP_FONT_SIZE", 0, false},
      {"MOVE_THRESHOLD", 0, true},                 {"COOLDOWN", 0.0, true},
      {"UNIFORM_MIN_PX", 0, true},                 {"SPACE_RATIO_MENU", 0.0, true},
      {"ENABLE_MENU_WORDS", false, true},          {"SHOW_STARTUP_TIP", false, true},
      {"COOLDOWN", 3600.0, true},                  {"COOLDOWN", 3600.5, false},
      {"COOLDOWN", -0.001, false},                 {"OVERLAY_PROTECT_SEC", 1e308, false},
      {"SPACE_RATIO_MENU", 1000.0, true},          {"SPACE_RATIO_MENU", -100.0, false},
      {"HOTKEY_TOGGLE", std::string("f8"), true},  {"HOTKEY_SS_RECOLOR", std::string("shift+ctrl+alt+q"), true},
      {"HOTKEY_SELECT", std::string("ctrl+space"), true}, {"HOTKEY_SS_RECT", std::string("alt+f12"), true},
      {"HOTKEY_SS_PENCIL", std::string("alt+z"), true},      {"HOTKEY_SS_MARKER", std::string("alt+9"), true},
      {"HOTKEY_SS_MARKER", std::string("alt+0"), true},      {"HOTKEY_SELECT", std::string("alt+~"), true},
      {"HOTKEY_SS_PENCIL", std::string("alt+a"), true},
      {"HOTKEY_SS_TEXT", std::string("alt+backspace"), true}, {"HOTKEY_SS_LINE", std::string("tab"), true},
      {"HOTKEY_SS_ARROW", std::string("alt+enter"), true}, {"HOTKEY_SS_ARROW", std::string("ctrl+shift+a"), false},
      {"TOOLTIP_FG", std::string("#fff"), true},   {"TOOLTIP_FG", std::string("#123456789abc"), true},
      {"TOOLTIP_FG", std::string("Peach Puff"), true}, {"TOOLTIP_FG", std::string("#12345g"), false},
      {"TOOLTIP_FG", std::string(""), false},     {"TOOLTIP_FG", std::string("9red"), false},
      {"TRANSPARENT_BG", std::string("red;exit"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " case " + std::to_string(&c - cases));
    Config config(path_);
    bool stored = false;
    const auto lines = printed_lines([&] { stored = config.set_value(c.key, c.value); });
    EXPECT_EQ(stored, c.kept);
    EXPECT_EQ(*config.get_value(c.key), c.kept ? c.value : *Config::builtin_value(c.key));
    EXPECT_EQ(lines.size(), c.kept ? 0u : 1u);
  }
}

TEST_F(ConfigFile, HotkeysNoKeyPressCanProduceAreKeptAndSaidOnce) {
  struct Case {
    const char* key;
    const char* value;
    bool warned;
  };
  const Case cases[] = {
      {"HOTKEY_TOGGLE", "ctrl+alt+1", true},   {"HOTKEY_SELECT", "shift+alt+2", true},
      {"HOTKEY_RANGE_MARK", "f13", true},      {"HOTKEY_TOGGLE", "alt+f35", true},
      {"HOTKEY_TOGGLE", "alt+&", false},       {"HOTKEY_SELECT", "ctrl+/", false},
      {"HOTKEY_TOGGLE", "f12", false},         {"HOTKEY_RANGE_MARK", "ctrl+space", false},
      {"HOTKEY_SS_RECT", "alt+&", true},       {"HOTKEY_SS_RECT", "alt+f13", true},
      {"HOTKEY_SS_RECT", "shift+ctrl+alt+q", false}, {"HOTKEY_SS_TEXT", "alt+f12", false},
      {"RANGE_MODE", "f13", false},  // a text setting, whatever it looks like
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    write(std::string("{\"") + c.key + "\": \"" + c.value + "\"}");
    Config config(path_);
    auto lines = printed_lines([&] { EXPECT_TRUE(config.load_user_config()); });
    EXPECT_EQ(config.get_value(c.key), Config::Value(std::string(c.value))) << "kept as the user chose it";
    ASSERT_EQ(lines.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(lines[0], std::string("[设置] ") + c.key + " 的热键 \"" + c.value + "\" 无法触发");
    }
    lines = printed_lines([&] { config.set_value(c.key, Config::Value(std::string(c.value))); });
    EXPECT_TRUE(lines.empty()) << "said once";
  }
}

TEST_F(ConfigFile, DamagedFilesBehindALinkAreKeptBesideTheRealFileAndEarlierOnesStay) {
  const fs::path real = dir_ / "real" / "settings.json";
  fs::create_directories(real.parent_path());
  fs::create_symlink(real, path_);
  const std::string bad = real.string() + ".bad";
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    std::ofstream(real) << "{\"damaged\": " << n;
    Config config(path_);
    const auto lines = printed_lines([&] { EXPECT_FALSE(config.load_user_config()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("保留为 " + bad + ": "), std::string::npos) << lines[0];
    bool saved = false;
    EXPECT_TRUE(printed_lines([&] { saved = config.save_user_config(); }).empty()) << "said at the start already";
    ASSERT_TRUE(saved);
  }
  EXPECT_EQ(slurp(bad), "{\"damaged\": 5");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(slurp(bad + "." + std::to_string(n)), "{\"damaged\": " + std::to_string(5 - n));
  EXPECT_FALSE(fs::exists(bad + ".4")) << "a few at most";
  EXPECT_FALSE(fs::exists(path_.string() + ".bad"));
  EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(ConfigFile, TwoProcessesSavingAtOnceBothSucceedAndEveryReadParses) {
  Config first(path_);
  ASSERT_TRUE(first.save_user_config());
  auto saver = [&](int size) {
    return start_child(0, [&, size] {
      Config config(path_);
      int failed = 0;
      for (int i = 0; i < 400; ++i) {
        config.set(cfg::TOOLTIP_FONT_SIZE, size + i % 2);
        failed += !config.save_user_config();
      }
      return failed == 0 ? 0 : 1;
    }, dir_ / ("saver" + std::to_string(size)));
  };
  const pid_t a = saver(20), b = saver(30);
  int reads = 0, broken = 0;
  for (int done = 0; done < 2;) {
    Config reader(path_);
    ::testing::internal::CaptureStdout();
    broken += !reader.load_user_config();
    ::testing::internal::GetCapturedStdout();
    ++reads;
    for (pid_t pid : {a, b}) done += ::waitpid(pid, nullptr, WNOHANG) == pid;
  }
  EXPECT_GT(reads, 10);
  EXPECT_EQ(broken, 0) << "of " << reads << " reads";
  EXPECT_EQ(slurp(dir_ / "saver20"), "");
  EXPECT_EQ(slurp(dir_ / "saver30"), "");
  Config last(path_);
  ASSERT_TRUE(last.load_user_config());
  const int size = last.get(cfg::TOOLTIP_FONT_SIZE);
  EXPECT_TRUE(size == 21 || size == 31) << size;
}

TEST_F(ConfigFile, ASaveWaitsForTheSaveLockOfAnotherInstanceButNotForever) {
  Config config(path_);
  ASSERT_TRUE(config.save_user_config());
  const std::string before = read();
  const std::string lock_file = path_.string() + ".lock";
  int held = ::open(lock_file.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  config.set(cfg::COOLDOWN, 0.7);
  bool saved = true;
  const auto lines = printed_lines([&] { saved = config.save_user_config(); });
  EXPECT_FALSE(saved) << "a holder that never lets go";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[设置] 保存设置失败: " + lock_file + ": ", 0), 0u) << lines[0];
  EXPECT_EQ(read(), before);

  std::thread save([&] { saved = config.save_user_config(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(read(), before) << "nothing written while the other instance holds the lock";
  ::close(held);
  save.join();
  EXPECT_TRUE(saved);
  EXPECT_NE(read().find("\"COOLDOWN\": 0.7,"), std::string::npos);
}

TEST_F(ConfigFile, ColourNamesAreSettledOnceByTheGivenCheck) {
  write("{\"TOOLTIP_FG\": \"reddish\"}");
  Config config(path_);
  int asked = 0;
  config.set_colour_check([&](const std::string& c) {
    ++asked;
    return c == "Peach Puff";
  });
  const auto lines = printed_lines([&] { config.load_user_config(); });
  EXPECT_EQ(config.get(cfg::TOOLTIP_FG), "#E53935");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("TOOLTIP_FG"), std::string::npos);
  config.set(cfg::TOOLTIP_FG, "Peach Puff");
  config.set(cfg::TOOLTIP_FG, "#2196F3");  // the hex forms need no asking
  for (int i = 0; i < 10; ++i) config.get(cfg::TOOLTIP_FG);
  // The load asks about "reddish" and setting "Peach Puff" asks again, which makes two. The hex
  // value and the ten reads add none.
  EXPECT_EQ(asked, 2);
}

TEST(Config, ListsAndRestoreValues) {
  const auto& keys = Config::persist_keys();
  ASSERT_EQ(keys.size(), 60u);
  EXPECT_EQ(keys.front(), "RANGE_CAPTURE_WIDTH");
  EXPECT_EQ(keys[9], "BOX_SCAN_INTERVAL");
  EXPECT_EQ(keys[34], "SHOW_STARTUP_TIP");
  EXPECT_EQ(keys.back(), "INDICATOR_MODE");
  int restorable = 0;
  // has_value adds 1 for a key with a restore value; the total of 59 means that one of the 60
  // saved keys has none.
  for (const auto& k : keys) restorable += Config::restore_value(k).has_value();
  EXPECT_EQ(restorable, 59);
  EXPECT_FALSE(Config::restore_value("SETTLE_TIME"));
  EXPECT_FALSE(Config().set_value("COOLDOWN", Config::Value(std::string("fast"))));
}

TEST(Config, WithoutAUsableHomeTheSettingsGoToTheHomeOfThePasswordDatabase) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const fs::path from_database = fs::path(pw->pw_dir) / ".quorvantis_user_config.json";
  const char* saved = std::getenv("HOME");
  const std::string old = saved ? saved : "";
  struct Case {
    const char* home;  // none: unset
    fs::path file;
  };
  const Case cases[] = {{nullptr, from_database},
                        {"", from_database},
                        {"relative/home", from_database},
                        {"/some/where", "/some/where/.quorvantis_user_config.json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "unset");
    if (c.home) ::setenv("HOME", c.home, 1);
    else ::unsetenv("HOME");
    EXPECT_EQ(Config::default_user_file(), c.file);
  }
  if (saved) ::setenv("HOME", old.c_str(), 1);

  // A user the password database does not know, without HOME: no settings file, and saves say why.
  const fs::path out = fs::temp_directory_path() / ("qv_no_home_" + std::to_string(::getpid()));
  EXPECT_EQ(wait_child(start_child(54321, [] {
              ::unsetenv("HOME");
              if (!Config::default_user_file().empty()) return 1;
              Config config;
              return !config.load_user_config() && !config.save_user_config() && !config.save_user_config() ? 0 : 2;
            }, out)), 0);
  EXPECT_EQ(slurp(out), "[设置] 保存设置失败: 找不到用户主目录\n");
  fs::remove(out);
}

TEST(Config, ReadersSeeWholeValues) {
  Config config("/nonexistent/x.json");
  std::atomic<bool> done{false};
  // Texts of 300 characters are too long for the usual in-object string buffer, so an unguarded
  // read could meet a half-changed or freed text.
  const std::string a(300, 'a'), b(300, 'b');
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) config.set(cfg::TOOLTIP_FONT, i % 2 ? a : b);
    done = true;
  });
  while (!done) {
    const std::string v = config.get(cfg::TOOLTIP_FONT);
    // The third text is the built-in value, seen by reads that come before the first write.
    ASSERT_TRUE(v == a || v == b || v == "Microsoft YaHei");
  }
  writer.join();
}

}  // namespace
}  // namespace qv
