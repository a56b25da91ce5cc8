// The whole program as a process on a private X server: start, second start, hotkey, shut-down.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/program_run.h"
#include "tests/support/x11_probe.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_temp_dir("home");
    ASSERT_TRUE(probe_.ok());
  }
  void TearDown() override { fs::remove_all(home_); }

  std::unique_ptr<ChildProcess> start(const std::string& log) { return start_program(home_env(home_), home_ / log); }
  // Colour counts in the status line and on the switch of the main window.
  std::pair<int, int> status_and_switch(const WindowInfo& w, uint32_t colour) {
    const auto status = probe_.grab(w.x + 6, w.y + 40, 298, 30);
    const auto sw = probe_.grab(w.x + 6, w.y + 100, 298, 30);
    return {XProbe::count_colour(status, colour), XProbe::count_colour(sw, colour)};
  }

  fs::path home_;
  XProbe probe_;
};

constexpr uint32_t kGreen = 0x4caf50, kRed = 0xef5350;

TEST_F(AppProcess, StartsOnceTogglesAndStopsCleanly) {
  auto first = start("first.log");
  ASSERT_TRUE(first->wait_for_output("  岚枢翻译 Quorvantis Translate 3.7.0\n", 15s)) << first->output();
  EXPECT_NE(first->output().find("  热键: Alt+1 切换 | Alt+2 截图翻译 | Alt+3 范围标记\n"), std::string::npos);
  auto main_window = probe_.wait_for_window("Quorvantis Translate", 10000);
  ASSERT_TRUE(main_window);
  EXPECT_TRUE(probe_.has_property(main_window->id, "_NET_WM_ICON")) << "window icon from the resource folder";
  EXPECT_EQ(probe_.wm_class(main_window->id), std::make_pair(std::string("quorvantis"), std::string("Quorvantis")));
  std::this_thread::sleep_for(300ms);
  auto [status_red, switch_red] = status_and_switch(*main_window, kRed);
  auto [status_green, switch_green] = status_and_switch(*main_window, kGreen);
  EXPECT_GT(status_red, 0) << "status starts as 已关闭 in red";
  EXPECT_EQ(status_green, 0);
  EXPECT_GT(switch_green, 1000) << "switch starts green";

  // A second start shows the box and nothing else, and ends with 0; the first keeps running.
  const auto before = probe_.mapped_top_level_names();
  auto second = start("second.log");
  auto box = probe_.wait_for_window("岚枢翻译", 10000);
  ASSERT_TRUE(box) << second->output();
  std::this_thread::sleep_for(500ms);  // time for any other window of the second start to appear
  for (const auto& name : probe_.mapped_top_level_names())
    EXPECT_TRUE(name == "岚枢翻译" || std::find(before.begin(), before.end(), name) != before.end())
        << "a second start maps \"" << name << "\"";
  run_capture({"xdotool", "mousemove", std::to_string(box->x + box->width / 2), std::to_string(box->y + 5)});
  run_capture({"xdotool", "key", "Return"});
  EXPECT_EQ(second->wait(10s), 0);
  EXPECT_TRUE(first->running());

  run_capture({"xdotool", "key", "alt+1"});
  bool green = false;
  for (int i = 0; i < 60 && !green; ++i) {
    std::this_thread::sleep_for(50ms);
    green = status_and_switch(*main_window, kGreen).first > 0;
  }
  EXPECT_TRUE(green) << "Alt+1 turns the status to 已开启 in green";
  EXPECT_GT(status_and_switch(*main_window, kRed).second, 1000) << "switch turns red";

  first->signal(SIGINT);
  EXPECT_EQ(first->wait(10s), 0);
  EXPECT_FALSE(fs::exists(settings_file(home_)));
}

TEST_F(AppProcess, CloseButtonKeepsTheWindowWithoutTrayAndExitsInExitMode) {
  // With the default "minimize" and no tray host, closing must not lose the window.
  auto app = start("close.log");
  auto main_window = probe_.wait_for_window("Quorvantis Translate", 15000);
  ASSERT_TRUE(main_window) << app->output();
  probe_.send_delete(main_window->id);
  ASSERT_TRUE(app->wait_for_output("[托盘] 没有可用的系统托盘，主窗口不隐藏到托盘", 5s)) << app->output();
  EXPECT_TRUE(app->running());
  EXPECT_TRUE(probe_.wait_for_window("Quorvantis Translate", 2000));
  app->signal(SIGTERM);
  EXPECT_EQ(app->wait(10s), 0);

  write_settings(home_, R"({"CLOSE_BUTTON_ACTION": "exit"})");
  auto exiting = start("exit.log");
  main_window = probe_.wait_for_window("Quorvantis Translate", 15000);
  ASSERT_TRUE(main_window) << exiting->output();
  probe_.send_delete(main_window->id);
  EXPECT_EQ(exiting->wait(10s), 0) << exiting->output();
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(AppProcess, SelfTestRunsBeforeTheGuardAgainstLoopbackServices) {
  const LoopbackServices services(home_);
  ASSERT_TRUE(services.ok()) << services.output();
  // The proxy and MyMemory at the loopback services, with the proxy's test identity.
  auto env = home_env(home_);
  env.insert({{"QUORVANTIS_PROXY_URL", services.url()},
              {"QUORVANTIS_MYMEMORY_URL", services.url()},
              {"QUORVANTIS_CA_BUNDLE", services.ca()},
              {"QUORVANTIS_PROXY_CLIENT_ID", "qv-test-client"},
              {"QUORVANTIS_PROXY_BOOTSTRAP_LABEL", "qv-test-label"},
              {"QUORVANTIS_PROXY_DEFAULT_SALT", "20240101"}});

  auto first = start("first.log");
  ASSERT_TRUE(probe_.wait_for_window("Quorvantis Translate", 15000));
  // A second start with the switch prints the whole self-test, then meets the single-instance box.
  auto second = start_program(env, home_ / "self_test.log", {"--self-test"});
  auto box = probe_.wait_for_window("岚枢翻译", 30000);
  ASSERT_TRUE(box) << second->output();
  const std::string log = second->output();
  for (const char* line : {"[自检] Quorvantis 启动自检开始", " 存在=True", "[自检-2] ✅ ECS代理: 'hello' → '",
                           "[自检-3] ✅ Tesseract", ": 'Hello World'", "[自检-5] ✅ MyMemory: '",
                           "[自检-6] ✅ 管线: 'Artificial Intelligence' → '", "[自检-8] ✅ 屏幕捕获: 1280x800",
                           "[自检] 启动自检完成"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("岚枢翻译 Quorvantis Translate 3.7.0"), std::string::npos) << "no banner: it never started";
  // Every step's heading in one form: the tag, one blank, the step's name.
  for (const char* heading : {"\n[自检-1] CA证书包/SSL\n", "\n[自检-2] libcurl + ECS翻译代理\n", "\n[自检-3] Tesseract\n",
                              "\n[自检-5] MyMemoryClient (MyMemory)\n", "\n[自检-6] 完整管线: OCR→ECS翻译\n",
                              "\n[自检-8] 屏幕捕获 (X11 XGetImage)\n"})
    EXPECT_NE(log.find(heading), std::string::npos) << heading;
  run_capture({"xdotool", "mousemove", std::to_string(box->x + box->width / 2), std::to_string(box->y + 5)});
  run_capture({"xdotool", "key", "Return"});
  EXPECT_EQ(second->wait(10s), 0);

  // Without a proxy address the proxy steps fail with their lines, and the self-test goes on.
  auto offline_env = home_env(home_);
  offline_env["QUORVANTIS_MYMEMORY_URL"] = "https://127.0.0.1:1";
  auto offline = start_program(offline_env, home_ / "offline.log", {"--self-test"});
  ASSERT_TRUE(probe_.wait_for_window("岚枢翻译", 30000));
  run_capture({"xdotool", "key", "Return"});
  EXPECT_EQ(offline->wait(10s), 0);
  EXPECT_NE(offline->output().find("[自检-2] ❌ ECS代理异常: "), std::string::npos) << offline->output();
  EXPECT_NE(offline->output().find("[自检-5] ❌ MyMemory异常: "), std::string::npos) << offline->output();
  EXPECT_NE(offline->output().find("[自检] 启动自检完成"), std::string::npos);

  // A killed instance leaves no stale lock behind.
  first->signal(SIGKILL);
  first->wait(5s);
  auto again = start("again.log");
  EXPECT_TRUE(again->wait_for_output("岚枢翻译 Quorvantis Translate 3.7.0", 15s)) << again->output();
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(AppProcess, MissingDisplayEndsWithStatusOneAndANotice) {
  auto env = home_env(home_);
  env["DISPLAY"] = ":999";
  auto app = start_program(env, home_ / "nodisplay.log");
  EXPECT_EQ(app->wait(10s), 1);
  const std::string out = app->output();
  EXPECT_EQ(out.rfind(std::string(60, '=') + "\n缺少依赖库，请先安装：\n", 0), 0u) << out;
  EXPECT_FALSE(fs::exists(settings_file(home_)));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// A TCP port on the loopback that takes connections and never answers: a stalled service.
class SilentPort {
 public:
  SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// Before the application exists, Ctrl+C or SIGTERM ends the start at once with status 0 and nothing more printed.
TEST_F(AppProcess, InterruptsBeforeTheApplicationExistsEndTheStartQuietly) {
  const SilentPort stalled;
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after the program's path
    std::map<std::string, std::string> env;
    std::string reached;  // the console line that shows the start is stuck where the case wants it
    int signal;
  };
  const fs::path tessdata = home_ / "tessdata";  // model files that never finish loading
  fs::create_directories(tessdata);
  for (const char* model : {"eng.traineddata", "chi_sim.traineddata"})
    ASSERT_EQ(::mkfifo((tessdata / model).c_str(), 0600), 0);
  const std::string proxy = "https://127.0.0.1:" + std::to_string(stalled.port());
  const Case cases[] = {
      {"self-test waiting on a stalled proxy",
       {"--self-test"},
       {{"QUORVANTIS_PROXY_URL", proxy}, {"QUORVANTIS_PROXY_CLIENT_ID", "qv-test-client"}},
       "[自检-2] libcurl + ECS翻译代理\n",
       SIGINT},
      {"construction waiting on the OCR models", {}, {{"TESSDATA_PREFIX", tessdata.string()}}, "[翻译] ", SIGINT},
      {"construction, terminated", {}, {{"TESSDATA_PREFIX", tessdata.string()}}, "[翻译] ", SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = c.env;
    env.merge(home_env(home_));
    auto app = start_program(env, home_ / "interrupted.log", c.args);
    ASSERT_TRUE(app->wait_for_output(c.reached, 30s)) << app->output();
    std::this_thread::sleep_for(300ms);
    const std::string before = app->output();
    app->signal(c.signal);
    EXPECT_EQ(app->wait(5s), 0) << "a stuck start still ends at once";
    EXPECT_EQ(app->output(), before) << "quietly";
    EXPECT_EQ(before.find("岚枢翻译 Quorvantis Translate 3.7.0"), std::string::npos);
  }
  EXPECT_TRUE(probe_.mapped_top_level_names().empty());
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// An X server of the test's own, which the test can freeze: a display that stops answering hangs the shut-down.
class StoppableDisplay {
 public:
  explicit StoppableDisplay(const fs::path& dir)
      : server_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, dir / "xvfb.log") {
    // The server's warnings share the file: the number is the line of digits alone.
    for (int i = 0; i < 100 && number_.empty(); ++i) {
      std::this_thread::sleep_for(50ms);
      std::istringstream out(server_.output());
      for (std::string line; std::getline(out, line) && number_.empty();)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number_ = line;
    }
  }
  ~StoppableDisplay() { server_.signal(SIGCONT); }
  std::string name() const { return ":" + number_; }
  bool ok() const { return !number_.empty(); }
  void freeze() { server_.signal(SIGSTOP); }

 private:
  ChildProcess server_;
  std::string number_;
};

TEST_F(AppProcess, ASecondInterruptEndsAShutDownThatHangs) {
  StoppableDisplay display(home_);
  ASSERT_TRUE(display.ok());
  auto env = home_env(home_);
  env["DISPLAY"] = display.name();
  auto app = start_program(env, home_ / "hung.log");
  ASSERT_TRUE(app->wait_for_output("岚枢翻译 Quorvantis Translate 3.7.0", 15s)) << app->output();
  std::this_thread::sleep_for(500ms);
  display.freeze();
  app->signal(SIGINT);
  EXPECT_EQ(app->wait(2s), -1) << "the shut-down waits on the frozen display";
  app->signal(SIGINT);
  EXPECT_EQ(app->wait(5s), 0) << "the second interrupt ends it";
}

}  // namespace
}  // namespace qv::test
