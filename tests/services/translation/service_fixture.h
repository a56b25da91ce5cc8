#pragma once
// A started loopback service, fresh settings and a diagnostic log in a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_translation_server.h"
#include "translation/text_translator.h"

namespace qv {

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = std::filesystem::temp_directory_path() /
           ("qv_services_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
    std::filesystem::create_directories(_dir);
    _server = std::make_unique<FakeTranslationServer>(_dir);
    _server->start();
    _config = std::make_unique<Config>(_dir / "settings.json");
  }
  void TearDown() override {
    _translator.reset();
    _server.reset();
    std::filesystem::remove_all(_dir);
  }

  TextTranslator& make_translator(const Provisioning& p, TranslatorLimits limits = {}) {
    ::testing::internal::CaptureStdout();
    _translator = std::make_shared<TextTranslator>(*_config, p, _dir, limits);
    ::testing::internal::GetCapturedStdout();
    return *_translator;
  }
  TextTranslator& make_translator() { return make_translator(_server->provisioning()); }

  // Runs fn and returns what it printed.
  template <class Fn>
  static std::string console_of(Fn fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
  }

  // What the fake answers for a text by default.
  std::string fake(const std::string& text, const std::string& to_lang = "zh-CHS") const {
    return _server->translate(text, to_lang);
  }

  // Lines of the diagnostic log without their time stamps; a message holding a line break spans two lines.
  std::vector<std::string> diag_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(_dir / DiagLog::FILE_NAME);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.size() >= 14 && line[0] == '[' && line[13] == ']' ? line.substr(14) : line);
    return lines;
  }
  void clear_diag() const { std::filesystem::remove(_dir / DiagLog::FILE_NAME); }

  // Compares line by line; an expected line ending in "*" only has to start the actual one.
  static void expect_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                           const std::string& context) {
    EXPECT_EQ(actual.size(), expected.size()) << context;
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
      const std::string& e = expected[i];
      if (!e.empty() && e.back() == '*')
        EXPECT_EQ(actual[i].substr(0, e.size() - 1), e.substr(0, e.size() - 1)) << context << ", line " << i;
      else
        EXPECT_EQ(actual[i], e) << context << ", line " << i;
    }
  }

  std::filesystem::path _dir;
  std::unique_ptr<FakeTranslationServer> _server;
  std::unique_ptr<Config> _config;
  std::shared_ptr<TextTranslator> _translator;
};

}  // namespace qv
