// The MyMemory client and the translator's two adapters against the loopback service.
#include "service_fixture.h"
#include "translation/mymemory_client.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

class MyMemory : public ServiceTest {};

// The status is a Json value because the cases need it both as a number and as text. The nested
// braces become objects, since each inner list is a pair that starts with a string.
Json answer(Json status, const std::string& text) {
  return {{"responseData", {{"translatedText", text}, {"match", 1}}}, {"responseStatus", std::move(status)}};
}

TEST_F(MyMemory, TranslatesBothWaysWithTrimmedTexts) {
  TextTranslator& translator = make_translator();
  EXPECT_EQ(translator._translate_mymemory_en2zh("  Open file "), fake("Open file"));
  EXPECT_EQ(translator._translate_mymemory_zh2en("你好"), fake("你好", "en"));
  // One letter is left after trimming, which is too short to send; the count of two requests below
  // confirms it.
  EXPECT_EQ(translator._translate_mymemory_en2zh(" a "), "");
  const auto sent = _server->requests("mymemory");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields.at("q"), "Open file");
  // The direction is carried by langpair alone, and the two adapters send it in opposite order.
  EXPECT_EQ(sent[0].fields.at("langpair"), "en|zh-CN");
  EXPECT_EQ(sent[1].fields.at("langpair"), "zh-CN|en");
  EXPECT_EQ(diag_lines(), std::vector<std::string>{}) << "MyMemory writes no diagnostic lines";
}

TEST_F(MyMemory, RefusalsAndQuotaWarningsAreFailuresNeverTranslations) {
  // A console text that ends in * is compared only up to the star. The other texts must match
  // completely, so an empty one means that nothing may be printed.
  const struct {
    const char* name;
    ScriptedAnswer reply;
    std::string result;
    std::string console;
  } cases[] = {
      {"status as text", {.body = answer("200", " 打开 ")}, "打开", ""},
      {"status 403",
       {.body = answer(403, "INVALID LANGUAGE PAIR")},
       "",
       "[翻译-MyMemory英中] 错误: StatusError: responseStatus=403\n"},
      {"status missing",
       {.body = Json{{"responseData", {{"translatedText", "打开"}}}}},
       "",
       "[翻译-MyMemory英中] 错误: StatusError: responseStatus=missing\n"},
      {"quota warning",
       {.body = answer(200, "MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS FOR TODAY.")},
       "",
       "[翻译-MyMemory英中] 错误: QuotaError: daily quota used up\n"},
      {"translation that is no text",
       {.body = Json{{"responseData", {{"translatedText", 5}}}, {"responseStatus", 200}}},
       "",
       "[翻译-MyMemory英中] 错误: FormatError: no translatedText in the answer\n"},
      {"blank translation", {.body = answer(200, "  ")}, "", "[翻译-MyMemory英中] 未获有效翻译: Open file\n"},
      {"HTTP 500", {.status = 500, .raw = "down"}, "", "[翻译-MyMemory英中] 错误: HTTPError: HTTP 500\n"},
      {"not JSON", {.raw = "<html>"}, "", "[翻译-MyMemory英中] 错误: JSONDecodeError: *"},
  };
  TextTranslator& translator = make_translator();
  for (const auto& c : cases) {
    // One scripted answer for the one request of each case, so no reply is left over for the next.
    _server->script("mymemory", c.reply);
    std::string result;
    const std::string console = console_of([&] { result = translator._translate_mymemory_en2zh("Open file"); });
    EXPECT_EQ(result, c.result) << c.name;
    // rfind with position 0 looks only at the start of the string, which makes it a prefix test.
    // It is used where the rest of the message is the JSON parser's own wording.
    if (c.console.ends_with('*'))
      EXPECT_EQ(console.rfind(c.console.substr(0, c.console.size() - 1), 0), 0u) << c.name << ": " << console;
    else
      EXPECT_EQ(console, c.console) << c.name;
  }
  // The other adapter prints its own label, with the two languages swapped, for the same kind of
  // failure.
  _server->script("mymemory", {.body = answer(429, "")});
  EXPECT_EQ(console_of([&] { translator._translate_mymemory_zh2en("你好"); }),
            "[翻译-MyMemory中英] 错误: StatusError: responseStatus=429\n");
}

TEST_F(MyMemory, ClientOnItsOwnAsTheSelfTestUsesIt) {
  // Uses the client without a TextTranslator around it. Failures then come back in the result's
  // error text, where the adapters above print them on the console.
  const auto http = std::make_shared<HttpClient>(_server->ca_file().string());
  const MyMemoryResult ok =
      MyMemoryClient(http, _server->base_url(), MyMemoryClient::ENGLISH, MyMemoryClient::CHINESE_SIMPLIFIED)
          .translate("hello");
  EXPECT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(ok.text, fake("hello"));
  // The default HTTP client was not given the test server's CA, so the connection is refused. The
  // error starts with the name of the HTTP failure, which lets a caller tell a certificate problem
  // from a bad answer.
  const MyMemoryResult untrusted =
      MyMemoryClient(std::make_shared<HttpClient>(), _server->base_url(), "en", "zh-CN").translate("hello");
  EXPECT_EQ(untrusted.error.rfind("SSLError: ", 0), 0u) << untrusted.error;
}

}  // namespace
}  // namespace qv
