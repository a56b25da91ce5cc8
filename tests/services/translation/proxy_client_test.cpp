// The proxy client against the loopback proxy: envelope, record, answer checks and one line per call.
#include "fake_envelope.h"
#include "service_fixture.h"
#include "translation/crypto.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// Fixture for the proxy tests: it keeps the fake server's shared secret so that a test can forge
// bodies with a valid signature and broken contents.
class Proxy : public ServiceTest {
 protected:
  // The base part must run first: it creates _server, which the next line dereferences. A test
  // that calls SetUp() again for a new server gets that server's secret the same way.
  void SetUp() override {
    ServiceTest::SetUp();
    _secret = _server->shared_secret();
  }
  // A body signed with the shared secret, whatever its data holds.
  Json signed_body(const std::string& data) const { return {{"data", data}, {"sig", fake::hmac_hex(_secret, data)}}; }
  // Read anew in every SetUp(), because it belongs to the server of that moment.
  std::string _secret;
};

// The same text goes out twice on purpose: both calls have to reach the proxy, and the two records
// must still differ in their nonce.
TEST_F(Proxy, RecordTravelsSealedAndTheAnswerIsOpened) {
  _config->set(cfg::YOUDAO_DOMAIN, "general");
  TextTranslator& translator = make_translator();
  EXPECT_EQ(translator._translate_via_ecs_proxy("保存 the 文件"), fake("保存 the 文件"));
  EXPECT_EQ(translator._translate_via_ecs_proxy("保存 the 文件"), fake("保存 the 文件"));
  // The server's own view after opening each record; an empty problem means that it found nothing
  // wrong with the request.
  const auto sent = _server->requests("proxy");
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& r : sent) {
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.fields.at("q"), "保存 the 文件");
    EXPECT_EQ(r.fields.at("from"), "en");
    EXPECT_EQ(r.fields.at("to"), "zh-CHS");
    EXPECT_EQ(r.fields.at("domain"), "general") << "present also for general";
    EXPECT_EQ(r.fields.at("mc"), "qv-test-client");
  }
  // Equal text must not give equal records, so the nonce has to be new for each call.
  EXPECT_NE(sent[0].fields.at("nonce"), sent[1].fields.at("nonce"));
  // The whole log is compared: two calls leave two equal lines and nothing else.
  EXPECT_EQ(diag_lines(), std::vector<std::string>(2, "[ECS-Proxy] ECS代理翻译成功: " + fake("保存 the 文件")));
}

// Each case breaks one stage of the answer's path: HTTP status, signature, record status, Youdao
// part, JSON form or envelope. Whatever breaks, the caller gets "" and the log gets one line
// naming the stage. The line for an object as status gives its type and the key names, but not the
// text inside.
TEST_F(Proxy, EveryFaultyAnswerEndsEmptyWithOneLine) {
  // Twenty bytes in valid Base64, signed properly below, so that the answer passes the signature
  // and decoding steps and fails on its length.
  const std::string short_blob = crypto::base64_encode(std::string(20, 'x'));
  const struct {
    const char* name;
    ScriptedAnswer answer;
    // Expected line without the "[ECS-Proxy] " tag; a final "*" accepts any ending, used where the
    // parser words the message.
    std::string line;
  } cases[] = {
      {"HTTP 500", {.status = 500, .raw = "oops"}, "ECS代理翻译失败: HTTP 500"},
      {"signature off by one digit", {.record = Json{{"status", "ok"}}, .bad_sig = true}, "ECS响应签名无效"},
      {"no data and no sig", {.body = Json::object()}, "ECS响应签名无效"},
      {"status other than ok",
       {.record = Json{{"status", "error"}, {"message", "配额"}}},
       "ECS代理翻译失败: status=error keys=status,message"},
      {"numeric status", {.record = Json{{"status", 1}}}, "ECS代理翻译失败: status=1 keys=status"},
      {"status that is an object, holding screen text",
       {.record = Json{{"status", {{"q", "私人文本"}}}, {"q", "私人文本"}}},
       "ECS代理翻译失败: status=object keys=status,q"},
      {"ok with an empty translation",
       {.record = Json{{"status", "ok"}, {"youdao_response", {{"errorCode", "0"}, {"translation", Json::array()}}}}},
       "ECS代理翻译有道返回错误: 0"},
      {"ok with a translation that is no text",
       {.record = Json{{"status", "ok"}, {"youdao_response", {{"errorCode", "0"}, {"translation", {5}}}}}},
       "ECS代理翻译有道返回错误: 0"},
      {"ok with a Youdao error",
       {.record = Json{{"status", "ok"}, {"youdao_response", {{"errorCode", "411"}, {"translation", {"x"}}}}}},
       "ECS代理翻译有道返回错误: 411"},
      {"ok without a Youdao answer", {.record = Json{{"status", "ok"}}}, "ECS代理翻译有道返回错误: "},
      {"ok with a Youdao answer that is no object",
       {.record = Json{{"status", "ok"}, {"youdao_response", "x"}}},
       "ECS代理翻译有道返回错误: "},
      {"not JSON", {.raw = "hello"}, "ECS代理翻译异常: JSONDecodeError: *"},
      {"a JSON array", {.body = Json::array({1})}, "ECS代理翻译异常: JSONDecodeError: answer is not a JSON object"},
      {"data that is no text",
       {.body = Json{{"data", 5}, {"sig", "x"}}},
       "ECS代理翻译异常: FormatError: data is not text"},
      {"short blob, signed", {.body = signed_body(short_blob)}, "ECS代理翻译异常: EnvelopeError: envelope too short"},
      {"bad Base64, signed", {.body = signed_body("@@@@")}, "ECS代理翻译异常: EnvelopeError: bad Base64 character"},
      {"sealed under another secret",
       {.body = signed_body(fake::seal(R"({"status":"ok"})", "other"))},
       "ECS代理翻译异常: EnvelopeError: authentication tag mismatch"},
  };
  // One translator serves the whole table, so a faulty answer must not spoil the calls after it.
  TextTranslator& translator = make_translator();
  for (const auto& c : cases) {
    // Without this the lines of earlier cases would still be in the log and the comparison below
    // would fail.
    clear_diag();
    _server->script("proxy", c.answer);
    EXPECT_EQ(translator._translate_via_ecs_proxy("Hello world"), "") << c.name;
    expect_lines(diag_lines(), {"[ECS-Proxy] " + c.line}, c.name);
  }
  // One request per case over the whole table: a faulty answer is not asked for again.
  EXPECT_EQ(_server->count("proxy"), std::size(cases));
}

// Missing settings stop the call before any request, while wrong ones are sent and refused with
// 403; the request count tells the two apart.
TEST_F(Proxy, SecretsDecideWhetherAnythingIsSent) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(Provisioning&);
    std::string line;
    size_t requests;
  } cases[] = {
      {"no address", [](Provisioning& p) { p.proxy_url = ""; }, "ECS代理翻译异常: ConfigError: 未配置ECS代理地址", 0},
      {"no label", [](Provisioning& p) { p.proxy_bootstrap_label = ""; },
       "ECS代理翻译异常: ConfigError: 未配置ECS通信密钥", 0},
      {"no salt at all", [](Provisioning& p) { p.proxy_default_salt = ""; },
       "ECS代理翻译异常: ConfigError: 未配置ECS通信密钥", 0},
      {"wrong client secret", [](Provisioning& p) { p.proxy_client_secret = "guess"; }, "ECS代理翻译失败: HTTP 403", 1},
      {"wrong client id", [](Provisioning& p) { p.proxy_client_id = "someone"; }, "ECS代理翻译失败: HTTP 403", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds server, settings and folder by hand, so that log and request count start from zero
    // in each case. The last SetUp() is matched by the framework's own TearDown().
    TearDown();
    SetUp();
    // Taken after SetUp(), since address and secrets are those of the new server; the case then
    // spoils one value in this copy.
    Provisioning p = _server->provisioning();
    c.change(p);
    EXPECT_EQ(make_translator(p)._translate_via_ecs_proxy("Hello world"), "");
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"[ECS-Proxy] " + c.line});
    EXPECT_EQ(_server->count("proxy"), c.requests);
  }
}

// Stands outside the fixture because the server needs its own client id and secret, which
// ServiceTest::SetUp() does not pass.
TEST(ProxyWithClientSecret, ClientSecretIsTheSharedSecretAndAnEmptyIdTravelsAsEmptyText) {
  const auto dir = std::filesystem::temp_directory_path() / ("qv_proxy_secret_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block ends the translator, settings and server, in that order, before their folder
    // is removed below.
    FakeTranslationServer server(dir, {.client_id = "", .client_secret = "provisioned-secret"});
    server.start();
    Config config(dir / "settings.json");
    ::testing::internal::CaptureStdout();
    TextTranslator translator(config, server.provisioning(), dir);
    EXPECT_EQ(translator._translate_via_ecs_proxy("你好", "zh-CHS", "en"), server.translate("你好", "en"));
    ::testing::internal::GetCapturedStdout();
    const auto sent = server.requests("proxy");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].problem, "");
    // The field has to be present and empty; at() would throw if it were left out.
    EXPECT_EQ(sent[0].fields.at("mc"), "");
  }
  std::filesystem::remove_all(dir);
}

// post_plain() sends the JSON as it stands and returns the raw HTTP response, so the test reads
// the Youdao fields straight from the body.
TEST_F(Proxy, PlainRequestOfTheSelfTestGoesWithoutEnvelope) {
  const auto http = std::make_shared<HttpClient>(_server->ca_file().string());
  const ProxyClient proxy(_server->provisioning(), http);
  const HttpResponse r = proxy.post_plain(R"({"q":"hello","from":"en","to":"zh-CHS","domain":"general"})");
  ASSERT_TRUE(r.answered()) << r.message;
  EXPECT_EQ(r.status, 200);
  const Json answer = Json::parse(r.body);
  EXPECT_EQ(answer["errorCode"], "0");
  EXPECT_EQ(answer["translation"][0], fake("hello"));
  EXPECT_EQ(_server->count("proxy-plain"), 1u);

  Provisioning none = _server->provisioning();
  none.proxy_url = "";
  // With no address the call reports an invalid request, and the unchanged count below shows that
  // nothing was sent.
  EXPECT_EQ(ProxyClient(none, http).post_plain("{}").error, HttpError::invalid);
  EXPECT_EQ(_server->count("proxy-plain"), 1u);
}

}  // namespace
}  // namespace qv
