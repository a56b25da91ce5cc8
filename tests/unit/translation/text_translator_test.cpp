// The translator's parts that need no service: start lines, rate spacing, and the proxy's refusal to send
// anything without provisioning.
#include "translation/text_translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/clock.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Settings and diagnostic log share one temporary folder per test process. A test builds its
// translator through make(), since the constructor's printed line is itself under test.
class Translator : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("qv_translator_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
    _config = std::make_unique<Config>(_dir / "settings.json");
  }
  void TearDown() override { fs::remove_all(_dir); }
  // Constructs a translator and returns what its constructor printed.
  std::string make(const Provisioning& p) {
    ::testing::internal::CaptureStdout();
    _translator = std::make_unique<TextTranslator>(*_config, p, _dir);
    return ::testing::internal::GetCapturedStdout();
  }
  // Diagnostic lines without their time stamps.
  std::vector<std::string> diag_lines() {
    std::vector<std::string> lines;
    std::ifstream in(_dir / DiagLog::FILE_NAME);
    // Cuts the 14 characters of "[HH:MM:SS.mmm]", so the rest can be compared exactly.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(14));
    return lines;
  }
  fs::path _dir;
  std::unique_ptr<Config> _config;
  std::unique_ptr<TextTranslator> _translator;
};

// Key and secret must both be present for the official-API line: key_only gets the same line as
// none. An unknown service such as "deepl" falls back to Youdao, with a line of its own even when
// both credentials are there.
TEST_F(Translator, StartLineFollowsServiceAndCredentials) {
  Provisioning keyed, key_only, none;
  keyed.youdao_app_key = key_only.youdao_app_key = "k";
  keyed.youdao_app_secret = "s";
  const struct {
    const char* service;
    const Provisioning& provisioning;
    const char* line;
  } cases[] = {
      {"youdao", keyed, "[翻译] 使用有道智云官方API（云端密钥）\n"},
      {"youdao", key_only, "[翻译] 使用有道智云(云端密钥直连+ECS代理降级)\n"},
      {"youdao", none, "[翻译] 使用有道智云(云端密钥直连+ECS代理降级)\n"},
      {"mymemory", keyed, "[翻译] 使用 MyMemory\n"},
      {"deepl", keyed, "[翻译] 默认使用有道智云(云端密钥直连+ECS代理降级)\n"},
  };
  for (const auto& c : cases) {
    _config = std::make_unique<Config>(_dir / "settings.json");
    _config->set(cfg::TRANSLATION_SERVICE, c.service);
    EXPECT_EQ(make(c.provisioning), c.line) << c.service;
  }
  // The loop sets just the service, so key and secret must have reached the config from the
  // provisioning.
  EXPECT_EQ(_config->get(cfg::YOUDAO_APP_KEY), "k");
  EXPECT_EQ(_config->get(cfg::YOUDAO_APP_SECRET), "s");
  EXPECT_EQ(_translator->stats(), "在线: 0 | 缓存: 0");
}

TEST_F(Translator, RateSlotsOfConcurrentCallersStartAtLeastAFifthOfASecondApart) {
  make({});
  constexpr int callers = 5;
  std::vector<double> starts(callers);
  std::vector<std::thread> threads;
  const double begin = steady_seconds();
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&, i] {
      // Each thread writes only its own element of starts, so the vector needs no lock; join()
      // makes the values visible to the main thread.
      _translator->_youdao_rate_wait();
      starts[i] = steady_seconds();
    });
  for (auto& t : threads) t.join();
  // Threads may take their slots in any order, so the times are sorted before neighbours are
  // compared.
  std::sort(starts.begin(), starts.end());
  EXPECT_LT(starts[0] - begin, 0.05) << "the first caller does not wait";
  // Slots are 0.2 s apart; a sleeper that wakes late on a busy machine narrows the gap to the next one.
  for (int i = 1; i < callers; ++i) EXPECT_GE(starts[i] - starts[i - 1], 0.15) << i;
  // Five callers take slots at 0, 0.2, 0.4, 0.6 and 0.8 s, so the last one must be through by 0.9
  // s.
  EXPECT_LT(starts.back() - begin, 0.2 * (callers - 1) + 0.1) << "nobody sleeps while holding the lock";

  // Longer than one 0.2 s slot, so the last caller's slot has run out before the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const double before = steady_seconds();
  _translator->_youdao_rate_wait();
  EXPECT_LT(steady_seconds() - before, 0.02) << "a free slot is taken at once";
}

TEST_F(Translator, WithoutProvisioningNothingIsSentAndTheProxyReportsAConfigErrorOnce) {
  make({});
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(_translator->_translate_youdao("Hello world"), "");
    EXPECT_EQ(_translator->_translate_youdao_zh2en("你好世界"), "");
    EXPECT_EQ(_translator->_translate_youdao_batch({"Open file", "Save all"}), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(_translator->_translate_via_ecs_proxy("Hello world"), "");
  }
  EXPECT_EQ(diag_lines(), std::vector<std::string>{"[ECS-Proxy] ECS代理翻译异常: ConfigError: 未配置ECS代理地址"});
}

}  // namespace
}  // namespace qv
