// Batches of lines against the loopback service: groups, the character cut and the single-line fallbacks.
#include <atomic>
#include <thread>

#include "common/clock.h"
#include "service_fixture.h"
#include "translation/line_translator.h"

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
  // The requests each route received, and the diagnostic lines after the first group line.
  void expect_requests_and_lines(size_t youdao, size_t proxy, const std::vector<std::string>& lines,
                                 const std::string& context) const {
    EXPECT_EQ(_server->count("youdao"), youdao) << context;
    EXPECT_EQ(_server->count("proxy"), proxy) << context;
    std::vector<std::string> actual = diag_lines();
    if (!actual.empty() && actual.front().starts_with("[YouDao] 批量翻译: ")) actual.erase(actual.begin());
    expect_lines(actual, lines, context);
  }
  static std::string line(char c, size_t length) {
    return std::string(1, static_cast<char>(std::toupper(c))) + std::string(length - 1, c);
  }
};

// Thirteen texts go in, but the empty one and the two with a single letter are not sent and stay
// "". The ten others travel as groups of eight and two, and their answers must land at the
// original indexes 2 to 11.
TEST_F(YoudaoBatch, GroupsOfEightKeepEveryResultAtItsPosition) {
  std::vector<std::string> texts = {"", " x "};
  // The outer spaces are there to be trimmed: the text sent is "Menu item 0", and the expected
  // translation is that of the trimmed text.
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
  // Seven breaks mean eight lines in the first request.
  EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), '\n'), 7);
  EXPECT_EQ(sent[1], "Menu item 8\nMenu item 9");
  const auto lines = diag_lines();
  // Each item has 11 characters, so eight of them and 7 breaks give 95; the second group gives 2 *
  // 11 + 1 = 23.
  EXPECT_EQ(lines[0], "[YouDao] 批量翻译: 8行, 95字符");
  EXPECT_EQ(lines[1], "[YouDao] 批量API成功(v=True): 87字符");  // eight answers of 10 characters and 7 breaks
  EXPECT_EQ(lines[2], "[YouDao] 批量翻译: 2行, 23字符");
}

// A group is cut once its texts would pass 800 characters, not counting breaks: five lines of 150
// make 750 and a sixth would make 900, so the last three go out singly. Two lines of 400 still
// fit. A first line longer than the limit is sent all the same. If the answer has a different
// number of lines, every text is asked again singly; a blank answer line costs one extra call for
// that text.
TEST_F(YoudaoBatch, CharacterCutAndMissingAnswerLinesFallBackToSingleCalls) {
  const std::string a150 = line('a', 150), b150 = line('b', 150), c150 = line('c', 150), d150 = line('d', 150),
                    e150 = line('e', 150), f150 = line('f', 150), g150 = line('g', 150), h150 = line('h', 150);
  const struct Case {
    const char* name;
    std::vector<std::string> texts;
    // Without a value the fake translates the batch itself, line for line.
    std::optional<std::string> batch_answer;  // scripted translation of the batch call
    std::vector<std::string> sent;            // q of every request, in order
    // The case with breaks inside a text spells its results out, because there the text sent, with
    // each break turned into a space, differs from the text given.
    std::vector<std::string> results;         // "=" stands for the fake's own translation of the text
  } cases[] = {
      {"eight lines of 150 send five",
       {a150, b150, c150, d150, e150, f150, g150, h150},
       std::nullopt,
       {a150 + "\n" + b150 + "\n" + c150 + "\n" + d150 + "\n" + e150, f150, g150, h150},
       {"=", "=", "=", "=", "=", "=", "=", "="}},
      {"a first line of 801 goes alone",
       {line('a', 801), "Short one"},
       std::nullopt,
       {line('a', 801), "Short one"},
       {"=", "="}},
      {"exactly 800 characters go together",
       {line('a', 400), line('b', 400)},
       std::nullopt,
       {line('a', 400) + "\n" + line('b', 400)},
       {"=", "="}},
      {"fewer answer lines",
       {"One line", "Two line", "Three line"},
       "一\n二",
       {"One line\nTwo line\nThree line", "One line", "Two line", "Three line"},
       {"=", "=", "="}},
      {"more answer lines",
       {"One line", "Two line"},
       "一\n二\n三",
       {"One line\nTwo line", "One line", "Two line"},
       {"=", "="}},
      {"a blank answer line",
       {"One line", "Two line", "Three line"},
       "一\n  \n三",
       {"One line\nTwo line\nThree line", "Two line"},
       {"一", "=", "三"}},
      {"line breaks inside a text",
       {"Open\nfile", "Save\r\nall"},
       std::nullopt,
       {"Open file\nSave all"},
       {fake("Open file"), fake("Save all")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, so that sent_texts() holds the requests of this case alone.
    TearDown();
    SetUp();
    // Scripts the first direct request, which is the batch call; the single calls after it get the
    // fake's normal answer.
    if (c.batch_answer)
      _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {*c.batch_answer}}}});
    const std::vector<std::string> results = make_translator()._translate_youdao_batch(c.texts);
    EXPECT_EQ(sent_texts(), c.sent);
    std::vector<std::string> expected = c.results;
    // Replaced here rather than in the table, as the table cannot refer to its own texts.
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i] == "=") expected[i] = fake(c.texts[i]);
    EXPECT_EQ(results, expected);
  }
}

TEST_F(YoudaoBatch, FailuresOfTheBatchCallAreNotRepeatedLineByLine) {
  enum class Target { fake, untrusted, no_credentials, nothing_configured };
  const std::vector<std::string> two = {"Open file", "Save all"};
  std::vector<std::string> eight;
  for (int i = 0; i < 8; ++i) eight.push_back("Menu item " + std::to_string(i));
  const ScriptedAnswer refused{.status = 500, .raw = "oops"};
  const struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<ScriptedAnswer> youdao, proxy;
    Target target;
    bool translated;  // every line gets the fake's translation; otherwise every line stays ""
    size_t youdao_requests, proxy_requests;
    std::vector<std::string> lines;  // after the group line
  } cases[] = {
      {"a persistent error code",
       eight,
       std::vector<ScriptedAnswer>(9, {.body = Json{{"errorCode", "202"}}}),
       {},
       Target::fake,
       false,
       1,
       0,
       {"[YouDao] 批量API错误(v=True): ec=202"}},
      {"code 108 and a refusing proxy",
       two,
       {{.body = Json{{"errorCode", "108"}}}},
       {refused},
       Target::fake,
       false,
       1,
       1,
       {"[YouDao] 批量API 云端密钥无效(ec=108)，清除并走ECS代理", "[ECS-Proxy] ECS代理翻译失败: HTTP 500"}},
      {"TLS failure, the proxy answers",
       two,
       {},
       {},
       Target::untrusted,
       true,
       0,
       1,
       {"[YouDao] 批量API失败(v=True): SSLError: unknown CA", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: *"}},
      {"TLS failure and a refusing proxy",
       two,
       {},
       {refused},
       Target::untrusted,
       false,
       0,
       1,
       {"[YouDao] 批量API失败(v=True): SSLError: unknown CA", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译失败: HTTP 500"}},
      {"no credentials, the proxy refuses",
       eight,
       {},
       {refused},
       Target::no_credentials,
       false,
       0,
       1,
       {"[YouDao] 批量API 无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS代理翻译失败: HTTP 500"}},
      {"no credentials, the proxy's answer has a bad signature",
       two,
       {},
       {{.record = Json{{"status", "ok"}}, .bad_sig = true}},
       Target::no_credentials,
       false,
       0,
       1,
       {"[YouDao] 批量API 无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS响应签名无效"}},
      {"neither credentials nor a proxy",
       eight,
       {},
       {},
       Target::nothing_configured,
       false,
       0,
       0,
       {"[ECS-Proxy] ECS代理翻译异常: ConfigError: 未配置ECS代理地址"}},
      {"rate limited three times, the proxy answers",
       two,
       std::vector<ScriptedAnswer>(3, {.body = Json{{"errorCode", "411"}}}),
       {},
       Target::fake,
       true,
       3,
       1,
       {"[YouDao] 批量API错误(v=True): ec=411", "[YouDao] 批量API错误(v=True): ec=411",
        "[YouDao] 批量API错误(v=True): ec=411", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: *"}},
      {"rate limited three times and a refusing proxy: single lines may try again",
       two,
       std::vector<ScriptedAnswer>(3, {.body = Json{{"errorCode", "411"}}}),
       {refused},
       Target::fake,
       true,
       5,
       1,
       {"[YouDao] 批量API错误(v=True): ec=411", "[YouDao] 批量API错误(v=True): ec=411",
        "[YouDao] 批量API错误(v=True): ec=411", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译失败: HTTP 500", "[YouDao] en2zh 开始: text=Open file", "[YouDao] 直连API成功*",
        "[YouDao] en2zh 开始: text=Save all", "[YouDao] 直连API成功*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& a : c.youdao) _server->script("youdao", a);
    for (const auto& a : c.proxy) _server->script("proxy", a);
    Provisioning p = _server->provisioning();
    TlsTestServer other(_dir, "other-ca.pem");
    other.start();
    if (c.target == Target::untrusted) p.youdao_url = other.base_url();
    if (c.target == Target::no_credentials || c.target == Target::nothing_configured) p.youdao_app_key = "";
    if (c.target == Target::nothing_configured) p.proxy_url = "";
    const std::vector<std::string> results = make_translator(p)._translate_youdao_batch(c.texts);
    std::vector<std::string> expected;
    for (const std::string& t : c.texts) expected.push_back(c.translated ? fake(t) : "");
    EXPECT_EQ(results, expected);
    expect_requests_and_lines(c.youdao_requests, c.proxy_requests, c.lines, c.name);
  }
}

TEST_F(YoudaoBatch, StalledServicesAndCancelledJobsEndTheWaitEarly) {
  const ScriptedAnswer stall{.delay_ms = 60000};
  std::vector<std::string> eight;
  for (int i = 0; i < 8; ++i) eight.push_back("Menu item " + std::to_string(i));
  enum class Pathway { youdao, proxy, mymemory };
  using std::chrono::milliseconds;
  const struct Case {
    const char* name;
    Pathway pathway;
    bool cancel_on_first_request;
    milliseconds deadline;
    std::vector<std::string> lines;  // after the group line
    size_t youdao_requests, proxy_requests, mymemory_requests;
    std::string console_end;  // the last console line, for the pathway that goes line by line
  } cases[] = {
      {"Youdao stalled",
       Pathway::youdao,
       false,
       milliseconds(1500),
       {"[YouDao] 批量API失败(v=True): Timeout", "[YouDao] 批量翻译中止: 超时"},
       1, 0, 0, ""},
      {"the proxy stalled, no credentials",
       Pathway::proxy,
       false,
       milliseconds(1500),
       {"[YouDao] 批量API 无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS代理翻译异常: Timeout: *",
        "[YouDao] 批量翻译中止: 超时"},
       0, 1, 0, ""},
      {"MyMemory stalled",
       Pathway::mymemory,
       false,
       milliseconds(1500),
       {},
       0, 0, 1, "[翻译-批量] 逐行翻译中止: 超时，其余7行未译"},
      {"cancelled while Youdao stalls",
       Pathway::youdao,
       true,
       milliseconds(30000),
       {"[YouDao] 批量API失败(v=True): Cancelled", "[YouDao] 批量翻译中止: 已取消"},
       1, 0, 0, ""},
      {"cancelled while the proxy stalls",
       Pathway::proxy,
       true,
       milliseconds(30000),
       {"[YouDao] 批量API 无云端密钥，走ECS代理翻译", "[ECS-Proxy] ECS代理翻译异常: Cancelled: *",
        "[YouDao] 批量翻译中止: 已取消"},
       0, 1, 0, ""},
      {"cancelled while MyMemory stalls",
       Pathway::mymemory,
       true,
       milliseconds(30000),
       {},
       0, 0, 1, "[翻译-批量] 逐行翻译中止: 已取消，其余7行未译"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (int i = 0; i < 20; ++i)
      for (const char* route : {"youdao", "proxy", "mymemory"}) _server->script(route, stall);
    std::atomic<bool> cancel{false};
    std::atomic<double> cancelled_at{0};
    if (c.cancel_on_first_request)
      _server->on_request([&](const ReceivedRequest& r) {
        cancelled_at = r.at;
        cancel = true;
      });
    Provisioning p = _server->provisioning();
    if (c.pathway == Pathway::proxy) p.youdao_app_key = "";
    if (c.pathway == Pathway::mymemory) _config->set(cfg::TRANSLATION_PATHWAY, "mymemory");
    make_translator(p, {.batch_deadline = c.deadline});
    const LineTranslator front(_translator, _dir);
    const double start = steady_seconds();
    std::vector<std::string> results;
    const std::string console =
        console_of([&] { results = front._translate_line_batch(eight, [&] { return cancel.load(); }); });
    const double end = steady_seconds();

    EXPECT_EQ(results, std::vector<std::string>(8, ""));
    if (c.cancel_on_first_request) {
      EXPECT_LT(end - cancelled_at, 0.5) << "after the cancel";
    } else {
      EXPECT_LT(end - start, std::chrono::duration<double>(c.deadline).count() + 0.5) << "after the start";
    }
    EXPECT_EQ(_server->count("mymemory"), c.mymemory_requests);
    expect_requests_and_lines(c.youdao_requests, c.proxy_requests, c.lines, c.name);
    if (!c.console_end.empty()) {
      EXPECT_TRUE(console.ends_with(c.console_end + "\n")) << console;
    }
  }
}

// Answers 11 s late: the batch call gives up at its own time-out, well inside the batch's deadline, and leaves time
// for the proxy; a MyMemory line gives up at MyMemory's time-out. Both run at once to keep the wait to one.
TEST_F(YoudaoBatch, AnswersElevenSecondsLateMeetTheTimeOuts) {
  _server->script("youdao", {.delay_ms = 11000});
  _server->script("mymemory", {.delay_ms = 11000});
  TextTranslator& translator = make_translator();
  std::vector<std::string> batch;
  std::string single = "unset";
  double batch_waited = 0, single_waited = 0;
  const std::string console = console_of([&] {
    std::thread mymemory([&] {
      const double start = steady_seconds();
      single = translator._translate_mymemory_en2zh("Open file");
      single_waited = steady_seconds() - start;
    });
    const double start = steady_seconds();
    batch = translator._translate_youdao_batch({"Open file", "Save all"});
    batch_waited = steady_seconds() - start;
    mymemory.join();
  });
  EXPECT_EQ(batch, (std::vector<std::string>{fake("Open file"), fake("Save all")}));
  EXPECT_NEAR(batch_waited, 10.0, 0.5);
  EXPECT_EQ(single, "");
  EXPECT_NEAR(single_waited, 10.0, 0.5);
  expect_lines(diag_lines(),
               {"[YouDao] 批量翻译: 2行, 18字符", "[YouDao] 批量API失败(v=True): Timeout",
                "[YouDao] 批量API直连全部失败，尝试ECS代理", "[ECS-Proxy] ECS代理翻译成功: *"},
               "batch");
  EXPECT_NE(console.find("[翻译-MyMemory英中] 错误: Timeout: "), std::string::npos) << console;
}

// The count of one shows that spaces and tabs around the answer lines do not trigger single calls.
TEST_F(YoudaoBatch, ScriptedAnswerLinesAreTrimmedAndUsedInOrder) {
  _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {" 打开 \n保存\t"}}}});
  EXPECT_EQ(make_translator()._translate_youdao_batch({"Open", "Save"}), (std::vector<std::string>{"打开", "保存"}));
  EXPECT_EQ(_server->count("youdao"), 1u);
}

TEST_F(YoudaoBatch, WithoutCredentialsEachGroupGoesToTheProxyAsOneText) {
  Provisioning p = _server->provisioning();
  // The secret stays in place: an empty key alone is enough to count as no credentials.
  p.youdao_app_key = "";
  const std::vector<std::string> results = make_translator(p)._translate_youdao_batch({"Open file", "Save all"});
  EXPECT_EQ(results, (std::vector<std::string>{fake("Open file"), fake("Save all")}));
  EXPECT_EQ(_server->count("youdao"), 0u);
  const auto proxied = _server->requests("proxy");
  ASSERT_EQ(proxied.size(), 1u);
  EXPECT_EQ(proxied[0].fields.at("q"), "Open file\nSave all");
  EXPECT_EQ(proxied[0].problem, "");
  // The texts have 9 and 8 characters, and the break makes 18. The proxy's log line writes the
  // break as a backslash and an n, so the two-line answer still takes one line in the log.
  expect_lines(diag_lines(),
               {"[YouDao] 批量翻译: 2行, 18字符", "[YouDao] 批量API 无云端密钥，走ECS代理翻译",
                "[ECS-Proxy] ECS代理翻译成功: " + fake("Open file") + "\\n" + fake("Save all")},
               "no credentials");
}

// Three calls on one translator, each reaching the proxy another way: an answer that is not JSON,
// a refused key, and then no key, because code 108 dropped it in the second call.
TEST_F(YoudaoBatch, BatchCallLinesForFailureCode108AndNoCredentials) {
  _server->script("youdao", {.status = 502, .raw = "bad gateway"});
  _server->script("youdao", {.body = Json{{"errorCode", "108"}}});
  // Has to be the same object for all three calls, since the third depends on what the second one
  // dropped.
  TextTranslator& translator = make_translator();
  for (const char* combined : {"A1 B1", "A2 B2", "A3 B3"})
    EXPECT_EQ(translator._youdao_batch_api_call(combined, "en", "zh-CHS"), fake(combined)) << combined;
  expect_lines(diag_lines(),
               {"[YouDao] 批量API失败(v=True): JSONDecodeError", "[YouDao] 批量API直连全部失败，尝试ECS代理",
                "[ECS-Proxy] ECS代理翻译成功: *", "[YouDao] 批量API 云端密钥无效(ec=108)，清除并走ECS代理",
                "[ECS-Proxy] ECS代理翻译成功: *", "[YouDao] 批量API 无云端密钥，走ECS代理翻译",
                "[ECS-Proxy] ECS代理翻译成功: *"},
               "batch lines");
  // The third call skips the direct API, so it counts two requests while the proxy counts three.
  EXPECT_EQ(_server->count("youdao"), 2u);
  EXPECT_EQ(_server->count("proxy"), 3u);
}

}  // namespace
}  // namespace qv
