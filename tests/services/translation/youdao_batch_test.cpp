// Batches of lines against the loopback service: groups, the character cut and the single-line fallbacks.
#include "service_fixture.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

class YoudaoBatch : public ServiceTest {
 protected:
  std::vector<std::string> sent_texts() const {
    std::vector<std::string> out;
    for (const auto& r : _server->requests("youdao")) out.push_back(r.fields.at("q"));
    return out;
  }
  static std::string line(char c, size_t length) {
    return std::string(1, static_cast<char>(std::toupper(c))) + std::string(length - 1, c);
  }
};

TEST_F(YoudaoBatch, GroupsOfEightKeepEveryResultAtItsPosition) {
  std::vector<std::string> texts = {"", " x "};
  for (int i = 0; i < 10; ++i) texts.push_back("  Menu item " + std::to_string(i) + " ");
  texts.push_back("y");
  const std::vector<std::string> results = make_translator()._translate_youdao_batch(texts);

  ASSERT_EQ(results.size(), texts.size());
  EXPECT_EQ(results[0], "");
  EXPECT_EQ(results[1], "");
  EXPECT_EQ(results.back(), "");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(results[2 + i], fake("Menu item " + std::to_string(i))) << i;
  const auto sent = sent_texts();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), '\n'), 7);
  EXPECT_EQ(sent[1], "Menu item 8\nMenu item 9");
  const auto lines = diag_lines();
  EXPECT_EQ(lines[0], "[YouDao] 批量翻译: 8行, 95字符");
  EXPECT_EQ(lines[1], "[YouDao] 批量API成功(v=True): 87字符");  // eight answers of 10 characters and 7 breaks
  EXPECT_EQ(lines[2], "[YouDao] 批量翻译: 2行, 23字符");
}

TEST_F(YoudaoBatch, CharacterCutAndMissingAnswerLinesFallBackToSingleCalls) {
  const struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::optional<std::string> batch_answer;  // scripted translation of the batch call
    std::vector<std::string> sent;            // q of every request, in order
  } cases[] = {
      {"eight lines of 150 send five",
       {line('a', 150), line('b', 150), line('c', 150), line('d', 150), line('e', 150), line('f', 150), line('g', 150),
        line('h', 150)},
       std::nullopt,
       {line('a', 150) + "\n" + line('b', 150) + "\n" + line('c', 150) + "\n" + line('d', 150) + "\n" + line('e', 150),
        line('f', 150), line('g', 150), line('h', 150)}},
      {"a first line of 801 goes alone", {line('a', 801), "Short one"}, std::nullopt, {line('a', 801), "Short one"}},
      {"exactly 800 characters go together",
       {line('a', 400), line('b', 400)},
       std::nullopt,
       {line('a', 400) + "\n" + line('b', 400)}},
      {"fewer answer lines",
       {"One line", "Two line", "Three line"},
       "一\n二",
       {"One line\nTwo line\nThree line", "One line", "Two line", "Three line"}},
      {"more answer lines", {"One line", "Two line"}, "一\n二\n三", {"One line\nTwo line", "One line", "Two line"}},
      {"a blank answer line",
       {"One line", "Two line", "Three line"},
       "一\n  \n三",
       {"One line\nTwo line\nThree line", "Two line"}},
      {"line breaks inside a text", {"Open\nfile", "Save\r\nall"}, std::nullopt, {"Open file\nSave all"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.batch_answer)
      _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {*c.batch_answer}}}});
    const std::vector<std::string> results = make_translator()._translate_youdao_batch(c.texts);
    EXPECT_EQ(sent_texts(), c.sent);
    ASSERT_EQ(results.size(), c.texts.size());
    for (const std::string& r : results) EXPECT_FALSE(r.empty());
  }
}

TEST_F(YoudaoBatch, ScriptedAnswerLinesAreTrimmedAndUsedInOrder) {
  _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {" 打开 \n保存\t"}}}});
  EXPECT_EQ(make_translator()._translate_youdao_batch({"Open", "Save"}), (std::vector<std::string>{"打开", "保存"}));
  EXPECT_EQ(_server->count("youdao"), 1u);
}

TEST_F(YoudaoBatch, WithoutCredentialsEachGroupGoesToTheProxyAsOneText) {
  Provisioning p = _server->provisioning();
  p.youdao_app_key = "";
  const std::vector<std::string> results = make_translator(p)._translate_youdao_batch({"Open file", "Save all"});
  EXPECT_EQ(results, (std::vector<std::string>{fake("Open file"), fake("Save all")}));
  EXPECT_EQ(_server->count("youdao"), 0u);
  const auto proxied = _server->requests("proxy");
  ASSERT_EQ(proxied.size(), 1u);
  EXPECT_EQ(proxied[0].fields.at("q"), "Open file\nSave all");
  EXPECT_EQ(proxied[0].problem, "");
  expect_lines(diag_lines(),
               {"[YouDao] 批量翻译: 2行, 18字符", "[YouDao] 批量API 无云端密钥，走ECS代理翻译",
                "[ECS-Proxy] ECS代理翻译成功: " + fake("Open file"), fake("Save all")},
               "no credentials");
}

TEST_F(YoudaoBatch, BatchCallLinesForFailureCode108AndNoCredentials) {
  _server->script("youdao", {.status = 502, .raw = "bad gateway"});
  _server->script("youdao", {.body = Json{{"errorCode", "108"}}});
  TextTranslator& translator = make_translator();
  for (const char* combined : {"A1 B1", "A2 B2", "A3 B3"})
    EXPECT_EQ(translator._youdao_batch_api_call(combined, "en", "zh-CHS"), fake(combined)) << combined;
  expect_lines(diag_lines(),
               {"[YouDao] 批量API失败(v=True): JSONDecodeError", "[YouDao] 批量API直连全部失败，尝试ECS代理",
                "[ECS-Proxy] ECS代理翻译成功: *", "[YouDao] 批量API 云端密钥无效(ec=108)，清除并走ECS代理",
                "[ECS-Proxy] ECS代理翻译成功: *", "[YouDao] 批量API 无云端密钥，走ECS代理翻译",
                "[ECS-Proxy] ECS代理翻译成功: *"},
               "batch lines");
  EXPECT_EQ(_server->count("youdao"), 2u);
  EXPECT_EQ(_server->count("proxy"), 3u);
}

}  // namespace
}  // namespace qv
