// The single-instance lock, taken by forked children as an ordinary user (the tests run as root, for whom every
// folder is writable) with the environment a user's session may leave.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/shell.h"
#include "tests/support/process.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

struct Folders {
  const char* xdg_runtime_dir;  // relative to the test folder; none: unset
  const char* home;
};

class SingleInstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("qv_single_instance");
    name_ = "qv_lock_test_" + std::to_string(::getpid());
    // Folders a user may write (owned by the user) and may not (owned by root).
    for (const char* d : {"user_run", "user_home", "root_run", "root_home", "temp"}) fs::create_directory(dir_ / d);
    for (const char* d : {"user_run", "user_home"}) ::chown((dir_ / d).c_str(), kNobody, kNobody);
    ::chmod((dir_ / "temp").c_str(), 0777);  // shared like the temporary folder, without the sticky bit
    ::chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    for (pid_t pid : holders_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  // A child as the user with these folders; `then` runs after the acquire and gives the exit status. Its console
  // goes to "out<n>".
  pid_t start(const Folders& f, const std::function<int(bool acquired)>& then, uid_t uid = kNobody) {
    const fs::path out = dir_ / ("out" + std::to_string(++children_));
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    auto set = [&](const char* var, const char* sub) {
      if (sub) ::setenv(var, (dir_ / sub).c_str(), 1);
      else ::unsetenv(var);
    };
    set("XDG_RUNTIME_DIR", f.xdg_runtime_dir);
    set("HOME", f.home);
    set("TMPDIR", "temp");
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(99);
    static SingleInstance instance;  // held until the process ends
    instance_ = &instance;
    const int status = then(instance.acquire(name_));
    std::cout.flush();
    ::_exit(status);
  }
  // A first instance that holds the lock until the test ends.
  void hold(const Folders& f) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    holders_.push_back(start(f, [&](bool acquired) {
      acquired = acquired && instance_->acquire(name_);  // asking again while holding it keeps it
      (void)!::write(ready[1], acquired ? "y" : "n", 1);
      ::pause();
      return 0;
    }));
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
  }
  static int wait(pid_t pid) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // 1 when a second start is let through, 0 when it sees the first.
  int second_start(const Folders& f, uid_t uid = kNobody) {
    return wait(start(f, [](bool acquired) { return acquired ? 1 : 0; }, uid));
  }
  std::string output(int child) {
    std::ifstream in(dir_ / ("out" + std::to_string(child)));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string name_;
  std::vector<pid_t> holders_;
  int children_ = 0;
  SingleInstance* instance_ = nullptr;  // in a child: its guard
};

TEST_F(SingleInstanceLock, FoldersTheUserCannotWriteStillKeepOneInstance) {
  struct Case {
    const char* name;
    Folders folders;
    const char* lock_in;
  };
  const Case cases[] = {
      {"runtime folder", {"user_run", "user_home"}, "user_run"},
      {"unwritable runtime folder, as su leaves it", {"root_run", "user_home"}, "user_home"},
      {"no runtime folder, read-only home", {nullptr, "root_home"}, "temp"},
      {"neither writable, no HOME", {"root_run", nullptr}, "temp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hold(c.folders);
    EXPECT_EQ(second_start(c.folders), 0) << output(children_);
    bool found = false;
    for (const auto& e : fs::directory_iterator(dir_ / c.lock_in)) found |= e.path().filename().string().find(name_) != std::string::npos;
    EXPECT_TRUE(found);
    ::kill(holders_.back(), SIGKILL);
    ::waitpid(holders_.back(), nullptr, 0);
    holders_.pop_back();
    EXPECT_EQ(second_start(c.folders), 1) << "the lock ends with its process";
    for (const char* d : {"user_run", "user_home", "temp"})
      for (const auto& e : fs::directory_iterator(dir_ / d)) fs::remove(e.path());
  }
}

TEST_F(SingleInstanceLock, ALockFileNotOwnedByTheUserIsRefusedAndTheStartGoesOnWithOneLine) {
  const Folders nowhere{"root_run", "root_home"};
  const fs::path per_user = dir_ / "temp" / ("." + name_ + "-" + std::to_string(kNobody) + ".lock");
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"another user's file",
       [&] {
         std::ofstream(per_user) << "";
         ::chmod(per_user.c_str(), 0666);
       }},
      {"a FIFO of the user's own",
       [&] {
         ASSERT_EQ(::mkfifo(per_user.c_str(), 0600), 0);
         ASSERT_EQ(::chown(per_user.c_str(), kNobody, kNobody), 0);
       }},
      {"a link to another user's file",
       [&] {
         std::ofstream(dir_ / "root_home" / "target") << "";
         ::chmod((dir_ / "root_home" / "target").c_str(), 0666);
         fs::create_symlink(dir_ / "root_home" / "target", per_user);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(per_user);
    c.plant();
    EXPECT_EQ(second_start(nowhere), 1);
    const std::string out = output(children_);
    EXPECT_EQ(out.rfind("[启动] ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(per_user.string()), std::string::npos) << out;
  }
}

// The browser opened by the program's web-site button, still open after the program ended, must not keep the
// next start out.
TEST_F(SingleInstanceLock, AProgramStartedByTheInstanceHoldsNoLock) {
  const fs::path bin = dir_ / "bin", opener_pid = dir_ / "opener.pid";
  fs::create_directory(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho $$ > '" << opener_pid.string() << "'\nexec sleep 30\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const std::string path = bin.string() + ":" + std::getenv("PATH");
  const Folders f{"user_run", "user_home"};
  EXPECT_EQ(wait(start(
                f,
                [&](bool acquired) {
                  ::setenv("PATH", path.c_str(), 1);
                  return acquired && open_with_default_app("https://example.invalid/") ? 0 : 1;
                },
                0)),
            0);
  pid_t opener = 0;
  for (int i = 0; i < 250 && opener == 0; ++i) {
    std::this_thread::sleep_for(20ms);
    std::ifstream(opener_pid) >> opener;
  }
  ASSERT_NE(opener, 0) << "the opener ran";
  holders_.push_back(opener);  // still running, ended by the test
  EXPECT_EQ(::kill(opener, 0), 0);
  EXPECT_EQ(second_start(f, 0), 1) << "the opener holds the lock";
}

}  // namespace
}  // namespace qv::platform
