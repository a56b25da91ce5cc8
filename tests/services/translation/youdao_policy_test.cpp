// The direct Youdao calls against the loopback service: the error-code policy, the form, and the rate spacing.
#include <thread>

#include "service_fixture.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// An answer with the given JSON and otherwise default settings; it keeps the tables below short.
ScriptedAnswer body(Json json) { return {.body = std::move(json)}; }

// Adds no members; its name gives the suite, and so the test folders, a name of their own.
class YoudaoPolicy : public ServiceTest {};

TEST_F(YoudaoPolicy, ErrorCodesFailuresAndFallbacksOfOneLine) {
  enum class Target { fake, untrusted, closed_port, no_credentials };
  const std::string T = fake("Hello world");
  const struct Case {
    const char* name;
    std::vector<ScriptedAnswer> script;
    Target target;
    int calls;
    std::vector<std::string> results;
    std::vector<std::string> lines;
    size_t youdao_requests, proxy_requests;
  } cases[] = {
      {"success", {}, Target::fake, 1, {T}, {"直连API成功(verify=True): " + T}, 1, 0},
      {"no translation three times",
       {body({{"errorCode", "0"}, {"translation", Json::array()}}), body({{"errorCode", "0"}}),
        body({{"errorCode", "0"}, {"translation", {5}}})},
       Target::fake,
       1,
       {T},
       {"en2zh 直连全部失败，尝试ECS代理", "[ECS-Proxy] ECS代理翻译成功: " + T},
       3,
       1},
      {"an empty translation is an answer",
       {body({{"errorCode", "0"}, {"translation", {""}}})},
       Target::fake,
       1,
       {""},
       {"直连API成功(verify=True): "},
       1,
       0},
      {"108 drops the credentials for the next call too",
       {body({{"errorCode", "108"}})},
       Target::fake,
       2,
       {T, T},
       {"云端密钥无效(ec=108)，清除并走ECS代理", "[ECS-Proxy] ECS代理翻译成功: " + T,
        "[YouDao] en2zh 开始: text=Hello world", "无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS代理翻译成功: " + T},
       1,
       2},
      {"another code",
       {body({{"errorCode", "113"}})},
       Target::fake,
       1,
       {""},
       {"直连API返回错误(verify=True): errorCode=113"},
       1,
       0},
      {"numeric 0",
       {body({{"errorCode", 0}, {"translation", {"数字"}}})},
       Target::fake,
       1,
       {""},
       {"直连API返回错误(verify=True): errorCode=0"},
       1,
       0},
      {"a code that is no text and no number, shown by its type",
       {body({{"errorCode", {{{"q", "私人文本"}}}}})},
       Target::fake,
       1,
       {""},
       {"直连API返回错误(verify=True): errorCode=array"},
       1,
       0},
      {"empty object",
       {body(Json::object())},
       Target::fake,
       1,
       {""},
       {"直连API返回错误(verify=True): errorCode="},
       1,
       0},
      {"rate limited, then success",
       {body({{"errorCode", "411"}})},
       Target::fake,
       1,
       {T},
       {"直连API返回错误(verify=True): errorCode=411", "限频错误(重试1/3)，等待1s后重试",
        "直连API成功(verify=True): " + T},
       2,
       0},
      {"rate limited three times",
       {body({{"errorCode", "309"}}), body({{"errorCode", "429"}}), body({{"errorCode", "411"}})},
       Target::fake,
       1,
       {T},
       {"直连API返回错误(verify=True): errorCode=309", "限频错误(重试1/3)，等待1s后重试",
        "直连API返回错误(verify=True): errorCode=429", "限频错误(重试2/3)，等待1s后重试",
        "直连API返回错误(verify=True): errorCode=411", "限频错误(重试3/3)，等待1s后重试",
        "en2zh 直连全部失败，尝试ECS代理", "[ECS-Proxy] ECS代理翻译成功: " + T},
       3,
       1},
      {"HTTP 500 with a body that is no JSON",
       {{.status = 500, .raw = "<html>Internal Server Error</html>"}},
       Target::fake,
       1,
       {T},
       {"直连API失败(verify=True): JSONDecodeError: *", "en2zh 直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       1,
       1},
      {"invalid UTF-8 in the answer",
       {{.raw = "{\"errorCode\":\"0\",\"translation\":[\"\xff\"]}"}},
       Target::fake,
       1,
       {T},
       {"直连API失败(verify=True): JSONDecodeError: *", "en2zh 直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       1,
       1},
      {"untrusted certificate",
       {},
       Target::untrusted,
       1,
       {T},
       {"直连API SSL错误: *", "en2zh 直连全部失败，尝试ECS代理", "[ECS-Proxy] ECS代理翻译成功: " + T},
       0,
       1},
      {"connection refused",
       {},
       Target::closed_port,
       1,
       {T},
       {"直连API失败(verify=True): ConnectionError: *", "en2zh 直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       0,
       1},
      {"time-out",
       {{.delay_ms = 6000}},
       Target::fake,
       1,
       {T},
       {"直连API失败(verify=True): Timeout: *", "en2zh 直连全部失败，尝试ECS代理", "[ECS-Proxy] ECS代理翻译成功: " + T},
       1,
       1},
      {"no credentials",
       {},
       Target::no_credentials,
       1,
       {T},
       {"无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS代理翻译成功: " + T},
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& answer : c.script) _server->script("youdao", answer);
    Provisioning p = _server->provisioning();
    TlsTestServer other(_dir, "other-ca.pem");
    other.start();
    if (c.target == Target::untrusted) p.youdao_url = other.base_url();
    if (c.target == Target::closed_port) {
      p.youdao_url = other.base_url();
      other.stop();
    }
    if (c.target == Target::no_credentials) p.youdao_app_key = p.youdao_app_secret = "";
    TextTranslator& translator = make_translator(p);
    std::vector<std::string> results;
    for (int i = 0; i < c.calls; ++i) results.push_back(translator._translate_youdao("Hello world"));
    EXPECT_EQ(results, c.results);

    std::vector<std::string> expected = {"[YouDao] en2zh 开始: text=Hello world"};
    for (const std::string& line : c.lines) expected.push_back(line.rfind("[", 0) == 0 ? line : "[YouDao] " + line);
    expect_lines(diag_lines(), expected, c.name);
    EXPECT_EQ(_server->count("youdao"), c.youdao_requests);
    EXPECT_EQ(_server->count("proxy"), c.proxy_requests);
    for (const auto& r : _server->requests("youdao")) EXPECT_EQ(r.problem, "");
    for (const auto& r : _server->requests("proxy")) EXPECT_EQ(r.problem, "");
    if (std::string(c.name).starts_with("108")) {
      EXPECT_EQ(_config->get(cfg::YOUDAO_APP_KEY), "");
      EXPECT_EQ(_config->get(cfg::YOUDAO_APP_SECRET), "");
    }
    if (std::string(c.name) == "rate limited, then success") {
      const auto requests = _server->requests("youdao");
      EXPECT_GE(requests[1].at - requests[0].at, 0.8);
    }
  }
}

// The opposite direction has its own log wording, with "zh2en" also in the line about the refused
// key, and the fallback has to keep the direction: the proxy must see zh-CHS to en.
TEST_F(YoudaoPolicy, ChineseToEnglishUsesItsOwnLinesAndLanguages) {
  _server->script("youdao", body({{"errorCode", "108"}}));
  TextTranslator& translator = make_translator();
  EXPECT_EQ(translator._translate_youdao_zh2en("你好世界"), fake("你好世界", "en"));
  expect_lines(diag_lines(),
               {"[YouDao] zh2en 开始: text=你好世界", "[YouDao] zh2en 云端密钥无效(ec=108)，清除并走ECS代理",
                "[ECS-Proxy] ECS代理翻译成功: text"},
               "zh2en");
  const auto sent = _server->requests("proxy");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields.at("from"), "zh-CHS");
  EXPECT_EQ(sent[0].fields.at("to"), "en");
}

// An empty or "general" domain adds no field in either direction. Another domain adds "domain",
// and the case from Chinese to English also expects "vocabId", present but empty.
TEST_F(YoudaoPolicy, FormCarriesDomainAndVocabularyByDirection) {
  const struct {
    const char* domain;
    bool zh2en;
    std::map<std::string, std::string> extra;  // fields beyond the signed eight
  } cases[] = {
      {"general", false, {}},
      {"computers", false, {{"domain", "computers"}}},
      {"", false, {}},
      {"general", true, {}},
      {"", true, {}},
      {"medicine", true, {{"domain", "medicine"}, {"vocabId", ""}}},
  };
  // Made once, before the domain changes, so the calls must pick up the current setting each time.
  TextTranslator& translator = make_translator();
  for (const auto& c : cases) {
    _config->set(cfg::YOUDAO_DOMAIN, c.domain);
    const std::string text = std::string("Text of domain ") + c.domain;
    c.zh2en ? translator._translate_youdao_zh2en(text) : translator._translate_youdao(text);
    // A copy of the newest request's fields, from which the known names can be removed.
    auto fields = _server->requests("youdao").back().fields;
    EXPECT_EQ(fields.at("q"), text);
    EXPECT_EQ(fields.at("from"), c.zh2en ? "zh-CHS" : "en");
    EXPECT_EQ(fields.at("to"), c.zh2en ? "en" : "zh-CHS");
    // What is left after removing these must equal `extra` exactly, so an unexpected field fails
    // the test as surely as a missing one.
    for (const char* name : {"q", "from", "to", "appKey", "salt", "sign", "signType", "curtime"}) fields.erase(name);
    EXPECT_EQ(fields, c.extra) << c.domain << (c.zh2en ? " zh2en" : " en2zh");
  }
  for (const auto& r : _server->requests("youdao")) EXPECT_EQ(r.problem, "");
}

// Several threads meet the refused key at once. However they interleave, each has to get its
// translation from the proxy, and the key has to be cleared for good.
TEST_F(YoudaoPolicy, ConcurrentCallersWhileTheKeyIsRefusedAllEndAtTheProxy) {
  constexpr int callers = 6;
  // One refusal per caller, enough even if all six reach the direct API before the first refusal
  // clears the key.
  for (int i = 0; i < callers; ++i) _server->script("youdao", body({{"errorCode", "108"}}));
  TextTranslator& translator = make_translator();
  // Sized beforehand, so each thread writes to its own element and no lock is needed.
  std::vector<std::string> results(callers);
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&, i] { results[i] = translator._translate_youdao("Line number " + std::to_string(i)); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < callers; ++i) EXPECT_EQ(results[i], fake("Line number " + std::to_string(i))) << i;
  // Between one and six callers may get as far as the direct API, depending on timing, so only the
  // lower bound is fixed; the proxy count is exact.
  EXPECT_GE(_server->count("youdao"), 1u);
  EXPECT_EQ(_server->count("proxy"), static_cast<size_t>(callers));
  EXPECT_EQ(_config->get(cfg::YOUDAO_APP_KEY), "");
  // Once dropped, the record stays dropped: the next call goes nowhere near the direct API.
  const size_t direct = _server->count("youdao");
  translator._translate_youdao("One more line");
  EXPECT_EQ(_server->count("youdao"), direct);
}

// The spacing has to hold across threads that share one translator, not merely within one caller.
TEST_F(YoudaoPolicy, ConcurrentCallersReachTheServiceAFifthOfASecondApart) {
  TextTranslator& translator = make_translator();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { translator._translate_youdao("Line number " + std::to_string(i)); });
  for (auto& t : threads) t.join();
  auto requests = _server->requests("youdao");
  ASSERT_EQ(requests.size(), 4u);
  // Sorted by time because the order in the list need not match it, and the loop below compares
  // neighbours.
  std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  // Starts are 0.2 s apart; arrivals also carry each connection's set-up, which varies by some tens of ms.
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_GE(requests[i].at - requests[i - 1].at, 0.15) << i;
}

}  // namespace
}  // namespace qv
