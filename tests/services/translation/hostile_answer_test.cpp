// Answers no service should send: nested past any sane depth, far too long, or with a translation of a megabyte.
// Each client must keep running, keep its memory, and say so in one line.
#include <sys/resource.h>

#include "service_fixture.h"
#include "translation/text_util.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// With this depth nested_code() is 200,014 bytes, well under the body cap of 1,048,576. It
// therefore gets past the size check and has to be stopped by the nesting limit.
constexpr size_t DEEP = 100000;
// 52,428,800 bytes, fifty times the body cap. It is passed as a count in stream_bytes, so the case
// table itself holds no such string.
constexpr size_t HUGE_BYTES = 50u << 20;

std::string nested_code() { return "{\"errorCode\":" + std::string(DEEP, '[') + std::string(DEEP, ']') + "}"; }

long peak_rss_kb() {
  // ru_maxrss is the high-water mark of the whole process, counted in kilobytes on Linux. It never
  // falls, so a difference of two readings shows only growth beyond every earlier peak.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class HostileAnswer : public ServiceTest {};

TEST_F(HostileAnswer, EveryClientSurvivesNestedAndHugeAnswersWithOneLine) {
  enum class Client { line, batch, proxy, mymemory };
  const std::string T = fake("Hello world");
  const std::string nesting = "JSONDecodeError: nesting deeper than 64 levels";
  const std::string too_large = "ResponseTooLarge: answer larger than 1048576 bytes";
  // Each case scripts one bad answer on one route. The line and batch cases break only the direct
  // service and leave the proxy unscripted, so they end with the proxy's translation; the proxy
  // and MyMemory cases have nothing to fall back on and return an empty string.
  const struct Case {
    const char* name;
    Client client;
    std::string route;
    ScriptedAnswer answer;
    std::vector<std::string> lines;  // diagnostic lines after the start line; console for MyMemory
    std::string result;
  } cases[] = {
      {"line, nested",
       Client::line,
       "youdao",
       {.raw = nested_code()},
       {"[YouDao] 直连API失败(verify=True): " + nesting, "[YouDao] en2zh 直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       T},
      {"line, huge",
       Client::line,
       "youdao",
       {.stream_bytes = HUGE_BYTES},
       {"[YouDao] 直连API失败(verify=True): " + too_large, "[YouDao] en2zh 直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       T},
      {"batch, nested",
       Client::batch,
       "youdao",
       {.raw = nested_code()},
       {"[YouDao] 批量API失败(v=True): JSONDecodeError", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       T},
      {"batch, huge",
       Client::batch,
       "youdao",
       {.stream_bytes = HUGE_BYTES},
       {"[YouDao] 批量API失败(v=True): ResponseTooLarge", "[YouDao] 批量API直连全部失败，尝试ECS代理",
        "[ECS-Proxy] ECS代理翻译成功: " + T},
       T},
      {"proxy, nested body", Client::proxy, "proxy", {.raw = nested_code()}, {"[ECS-Proxy] ECS代理翻译异常: " + nesting}, ""},
      {"proxy, nested record",
       Client::proxy,
       "proxy",
       {.sealed_raw = "{\"status\":\"ok\",\"youdao_response\":" + nested_code() + "}"},
       {"[ECS-Proxy] ECS代理翻译异常: " + nesting},
       ""},
      {"proxy, huge", Client::proxy, "proxy", {.stream_bytes = HUGE_BYTES}, {"[ECS-Proxy] ECS代理翻译异常: " + too_large}, ""},
      {"MyMemory, nested", Client::mymemory, "mymemory", {.raw = nested_code()}, {"[翻译-MyMemory英中] 错误: " + nesting}, ""},
      {"MyMemory, huge",
       Client::mymemory,
       "mymemory",
       {.stream_bytes = HUGE_BYTES},
       {"[翻译-MyMemory英中] 错误: " + too_large},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh fixture. The framework has already called SetUp once and calls
    // TearDown once after the test, so tearing down first keeps the calls paired. The script and
    // the translator must come after this, as they belong to the new fixture.
    TearDown();
    SetUp();
    _server->script(c.route, c.answer);
    TextTranslator& translator = make_translator();
    // Read after the server and the translator exist, so that their own memory is not charged to
    // the client's call.
    const long peak_before = peak_rss_kb();
    std::string result, console;
    switch (c.client) {
      case Client::line:
        result = translator._translate_youdao("Hello world");
        break;
      case Client::batch:
        // at(0) throws on an empty result list, which fails the test instead of reading past the
        // end.
        result = translator._translate_youdao_batch({"Hello world"}).at(0);
        break;
      case Client::proxy:
        result = translator._translate_via_ecs_proxy("Hello world");
        break;
      case Client::mymemory:
        console = console_of([&] { result = translator._translate_mymemory_en2zh("Hello world"); });
        break;
    }
    EXPECT_EQ(result, c.result);
    // Both readings are in kilobytes, so 64 * 1024 is 64 MB.
    EXPECT_LT(peak_rss_kb() - peak_before, 64 * 1024) << "peak memory grew by more than 64 MB";
    std::vector<std::string> lines = diag_lines();
    // MyMemory reports on the console, so its non-empty console lines take the place of the
    // diagnostic lines and go through the same comparison below.
    if (c.client == Client::mymemory) {
      lines.clear();
      for (const std::string& l : text::split_lines(console))
        if (!l.empty()) lines.push_back(l);
    } else if (!lines.empty() && lines.front().find("开始") != std::string::npos) {
      // The expected lists leave out the opening line, which is recognised by its word for
      // "start". A batch whose first line lacks that word loses its first line all the same, in
      // the branch below.
      lines.erase(lines.begin());
    } else if (c.client == Client::batch && !lines.empty()) {
      lines.erase(lines.begin());  // the group line
    }
    expect_lines(lines, c.lines, c.name);
    const auto log = _dir / DiagLog::FILE_NAME;
    // A log that was never created counts as 0 bytes. The limit of 16 KB is far below the 200 KB
    // of a nested body, so a client that copied the answer into its log would fail here.
    EXPECT_LT(std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0, std::uintmax_t{16384});
  }
}

TEST_F(HostileAnswer, LongTranslationsAreCutBeforeTheyAreLoggedOrReturned) {
  // 900,000 bytes, which leaves room for the JSON around it below 1,048,576. The text is plain
  // ASCII, so size() in bytes equals the number of characters in the checks below.
  const std::string megabyte_of_text(300000 * 3, 'x');  // under the body cap, far over the translation cap
  _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {megabyte_of_text}}}});
  _server->script("mymemory",
                  {.body = Json{{"responseData", {{"translatedText", megabyte_of_text}}}, {"responseStatus", 200}}});
  TextTranslator& translator = make_translator();
  EXPECT_EQ(translator._translate_youdao("Hello world").size(), text::MAX_TRANSLATION_CHARS);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(translator._translate_mymemory_en2zh("Hello world").size(), text::MAX_TRANSLATION_CHARS);
  ::testing::internal::GetCapturedStdout();
  const auto lines = diag_lines();
  // The start line and the success line of the first call. MyMemory adds none, so a third line
  // would mean that a client had logged something extra.
  ASSERT_EQ(lines.size(), 2u);
  // The logged text has the same length as the returned one: the cut comes before both uses.
  EXPECT_EQ(lines[1], "[YouDao] 直连API成功(verify=True): " + std::string(text::MAX_TRANSLATION_CHARS, 'x'));
}

}  // namespace
}  // namespace qv
