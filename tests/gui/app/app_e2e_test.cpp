// The whole program as a process on a private X server: start, second start, hotkey, shut-down.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/x11_probe.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kExe = std::string(QV_BINARY_DIR) + "/bin/quorvantis";

class AppProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_temp_dir("home");
    ASSERT_TRUE(probe_.ok());
  }
  void TearDown() override { fs::remove_all(home_); }

  std::unique_ptr<ChildProcess> start(const std::string& log) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{kExe},
                                          std::map<std::string, std::string>{{"HOME", home_.string()},
                                                                             {"XDG_RUNTIME_DIR", home_.string()}},
                                          home_ / log);
  }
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
  std::this_thread::sleep_for(300ms);
  auto [status_red, switch_red] = status_and_switch(*main_window, kRed);
  auto [status_green, switch_green] = status_and_switch(*main_window, kGreen);
  EXPECT_GT(status_red, 0) << "status starts as 已关闭 in red";
  EXPECT_EQ(status_green, 0);
  EXPECT_GT(switch_green, 1000) << "switch starts green";

  // A second start shows the box and ends with 0; the first keeps running.
  auto second = start("second.log");
  auto box = probe_.wait_for_window("岚枢翻译", 10000);
  ASSERT_TRUE(box) << second->output();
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
  EXPECT_FALSE(fs::exists(home_ / ".quorvantis_user_config.json"));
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

  std::ofstream(home_ / ".quorvantis_user_config.json") << R"({"CLOSE_BUTTON_ACTION": "exit"})";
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
  auto services = std::make_unique<ChildProcess>(
      std::vector<std::string>{std::string(QV_BINARY_DIR) + "/tests/services/translation/fake_translation_server",
                               "--dir", (home_ / "services").string()},
      std::map<std::string, std::string>{}, home_ / "services.log");
  ASSERT_TRUE(services->wait_for_output("FAKE_TRANSLATION_SERVER", 20s));
  const std::string out = services->output();
  const auto port = out.substr(out.find("port=") + 5, out.find(' ', out.find("port=")) - out.find("port=") - 5);
  const auto ca = out.substr(out.find("ca=") + 3, out.find('\n', out.find("ca=")) - out.find("ca=") - 3);
  const std::string base = "https://127.0.0.1:" + port;
  const std::map<std::string, std::string> env{{"HOME", home_.string()},
                                               {"XDG_RUNTIME_DIR", home_.string()},
                                               {"QUORVANTIS_PROXY_URL", base},
                                               {"QUORVANTIS_MYMEMORY_URL", base},
                                               {"QUORVANTIS_CA_BUNDLE", ca},
                                               {"QUORVANTIS_PROXY_CLIENT_ID", "qv-test-client"},
                                               {"QUORVANTIS_PROXY_BOOTSTRAP_LABEL", "qv-test-label"},
                                               {"QUORVANTIS_PROXY_DEFAULT_SALT", "20240101"}};

  auto first = start("first.log");
  ASSERT_TRUE(probe_.wait_for_window("Quorvantis Translate", 15000));
  // A second start with the switch prints the whole self-test, then meets the single-instance box.
  ChildProcess second({kExe, "--self-test"}, env, home_ / "self_test.log");
  auto box = probe_.wait_for_window("岚枢翻译", 30000);
  ASSERT_TRUE(box) << second.output();
  const std::string log = second.output();
  for (const char* line : {"[自检] Quorvantis 启动自检开始", " 存在=True", "[自检-2] ✅ ECS代理: 'hello' → '",
                           "[自检-3] ✅ Tesseract", ": 'Hello World'", "[自检-5] ✅ MyMemory: '",
                           "[自检-6] ✅ 管线: 'Artificial Intelligence' → '", "[自检-8] ✅ 屏幕捕获: 1280x800",
                           "[自检] 启动自检完成"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("岚枢翻译 Quorvantis Translate 3.7.0"), std::string::npos) << "no banner: it never started";
  run_capture({"xdotool", "mousemove", std::to_string(box->x + box->width / 2), std::to_string(box->y + 5)});
  run_capture({"xdotool", "key", "Return"});
  EXPECT_EQ(second.wait(10s), 0);

  // Without a proxy address the proxy steps fail with their lines, and the self-test goes on.
  ChildProcess offline({kExe, "--self-test"},
                       {{"HOME", home_.string()},
                        {"XDG_RUNTIME_DIR", home_.string()},
                        {"QUORVANTIS_MYMEMORY_URL", "https://127.0.0.1:1"}},
                       home_ / "offline.log");
  ASSERT_TRUE(probe_.wait_for_window("岚枢翻译", 30000));
  run_capture({"xdotool", "key", "Return"});
  EXPECT_EQ(offline.wait(10s), 0);
  EXPECT_NE(offline.output().find("[自检-2] ❌ ECS代理异常: "), std::string::npos) << offline.output();
  EXPECT_NE(offline.output().find("[自检-5] ❌ MyMemory异常: "), std::string::npos) << offline.output();
  EXPECT_NE(offline.output().find("[自检] 启动自检完成"), std::string::npos);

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
  ChildProcess app({kExe}, {{"HOME", home_.string()}, {"XDG_RUNTIME_DIR", home_.string()}, {"DISPLAY", ":999"}},
                   home_ / "nodisplay.log");
  EXPECT_EQ(app.wait(10s), 1);
  const std::string out = app.output();
  EXPECT_EQ(out.rfind(std::string(60, '=') + "\n缺少依赖库，请先安装：\n", 0), 0u) << out;
  EXPECT_FALSE(fs::exists(home_ / ".quorvantis_user_config.json"));
}

}  // namespace
}  // namespace qv::test
