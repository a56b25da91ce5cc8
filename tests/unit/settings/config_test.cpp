#include "settings/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv_config_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = dir_ / ".quorvantis_user_config.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_, path_;
};

TEST_F(ConfigFile, LoadCases) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    bool loaded;
    double cooldown;
    std::string pathway;
    int width;
  };
  const Case cases[] = {
      {"missing file", "", false, 0.2, "youdao", 400},
      {"byte-order mark", "\xEF\xBB\xBF{\"COOLDOWN\": 0.5}", false, 0.2, "youdao", 400},
      {"array", "[1, 2]", false, 0.2, "youdao", 400},
      {"number", "42", false, 0.2, "youdao", 400},
      {"string", "\"x\"", false, 0.2, "youdao", 400},
      {"invalid UTF-8", "{\"TOOLTIP_FG\": \"\xff\xfe\"}", false, 0.2, "youdao", 400},
      {"broken JSON", "{\"COOLDOWN\": ", false, 0.2, "youdao", 400},
      {"only COOLDOWN", "{\"COOLDOWN\": 0.5}", true, 0.5, "youdao", 400},
      {"integer for a real key", "{\"COOLDOWN\": 1}", true, 1.0, "youdao", 400},
      {"wrong member types keep built-ins",
       "{\"RANGE_CAPTURE_WIDTH\": \"wide\", \"COOLDOWN\": true, \"TRANSLATION_PATHWAY\": 3}", true, 0.2, "youdao", 400},
      {"real for a whole-number key", "{\"RANGE_CAPTURE_WIDTH\": 400.5}", true, 0.2, "youdao", 400},
      {"mymemory folds to youdao", "{\"TRANSLATION_PATHWAY\": \"mymemory\", \"RANGE_CAPTURE_WIDTH\": 640}", true, 0.2,
       "youdao", 640},
      {"unknown members ignored", "{\"NOPE\": 1, \"SETTLE_TIME\": 9.0}", true, 0.2, "youdao", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    if (!c.bytes.empty()) write(c.bytes);
    Config config(path_);
    EXPECT_EQ(config.load_user_config(), c.loaded);
    EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), c.cooldown);
    EXPECT_EQ(config.get(cfg::TRANSLATION_PATHWAY), c.pathway);
    EXPECT_EQ(config.get(cfg::RANGE_CAPTURE_WIDTH), c.width);
    EXPECT_DOUBLE_EQ(config.get(cfg::SETTLE_TIME), 0.15);  // never persisted
  }
}

TEST_F(ConfigFile, ServiceFoldsAndFileKeepsItUntilSave) {
  write("{\"TRANSLATION_SERVICE\": \"mymemory\"}");
  Config config(path_);
  ASSERT_TRUE(config.load_user_config());
  EXPECT_EQ(config.get(cfg::TRANSLATION_SERVICE), "youdao");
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
  EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), 0.1);
  EXPECT_EQ(config.get(cfg::YOUDAO_DOMAIN), "general");
  EXPECT_EQ(config.get(cfg::TRANSLATION_SERVICE), "custom");

  const std::string text = read();
  EXPECT_EQ(text.rfind("{\r\n  \"RANGE_CAPTURE_WIDTH\": 400,\r\n  \"RANGE_CAPTURE_HEIGHT\": 300,\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\n  \"COOLDOWN\": 0.1,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"OVERLAY_PROTECT_SEC\": 3.0,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"LINE_GROUP_RATIO\": 0.55,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"ENABLE_MENU_WORDS\": true,\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  \"TRANSLATION_SERVICE\": \"custom\",\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 34), "\r\n  \"INDICATOR_MODE\": \"spinner\"\r\n}");
  // 60 members, one a line, between the braces.
  size_t lines = 0;
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 61u);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n") + 1);  // no bare line feeds
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
}

TEST_F(ConfigFile, TextsRoundTripUnescaped) {
  Config config(path_);
  config.set(cfg::TOOLTIP_FG, "红色\t\"q\"\\");
  ASSERT_TRUE(config.save_user_config());
  EXPECT_NE(read().find("\"TOOLTIP_FG\": \"红色\\t\\\"q\\\"\\\\\""), std::string::npos);
  Config again(path_);
  ASSERT_TRUE(again.load_user_config());
  EXPECT_EQ(again.get(cfg::TOOLTIP_FG), "红色\t\"q\"\\");
}

TEST_F(ConfigFile, FailedSaveReportsFalseAndKeepsValues) {
  Config config(dir_ / "missing-folder" / "settings.json");
  config.set(cfg::COOLDOWN, 0.7);
  EXPECT_FALSE(config.save_user_config());
  EXPECT_TRUE(config.restore_defaults());
  EXPECT_DOUBLE_EQ(config.get(cfg::COOLDOWN), 0.1);
}

TEST(Config, ListsAndRestoreValues) {
  const auto& keys = Config::persist_keys();
  ASSERT_EQ(keys.size(), 60u);
  EXPECT_EQ(keys.front(), "RANGE_CAPTURE_WIDTH");
  EXPECT_EQ(keys[9], "BOX_SCAN_INTERVAL");
  EXPECT_EQ(keys[34], "SHOW_STARTUP_TIP");
  EXPECT_EQ(keys.back(), "INDICATOR_MODE");
  int restorable = 0;
  for (const auto& k : keys) restorable += Config::restore_value(k).has_value();
  EXPECT_EQ(restorable, 59);
  EXPECT_FALSE(Config::restore_value("SETTLE_TIME"));
  EXPECT_FALSE(Config().set_value("COOLDOWN", Config::Value(std::string("fast"))));
}

TEST(Config, ReadersSeeWholeValues) {
  Config config("/nonexistent/x.json");
  std::atomic<bool> done{false};
  const std::string a(300, 'a'), b(300, 'b');
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) config.set(cfg::TOOLTIP_FONT, i % 2 ? a : b);
    done = true;
  });
  while (!done) {
    const std::string v = config.get(cfg::TOOLTIP_FONT);
    ASSERT_TRUE(v == a || v == b || v == "Microsoft YaHei");
  }
  writer.join();
}

}  // namespace
}  // namespace qv
