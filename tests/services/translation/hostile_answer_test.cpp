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

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(HostileAnswer, TranslationsAreBoundedByTheirSourceAndLoseControlCharacters) {
  enum class Client { line, batch, proxy, mymemory };
  // "Hello world" has 11 characters: 64 at most; "Open file" 9: 56 at most.
  const std::string cut_64 = repeated("译", 63) + "…";
  const struct Case {
    const char* name;
    Client client;
    std::string answer;
    std::vector<std::string> results;
    std::string cut_line;  // the one console line about the cut; "" for none
  } cases[] = {
      {"2,400 characters, one line", Client::line, repeated("译", 2400), {cut_64},
       "[翻译] 译文过长，已截断: 2400字符 → 64字符"},
      {"100,000 characters through the proxy", Client::proxy, repeated("译", 100000), {cut_64},
       "[翻译] 译文过长，已截断: 100000字符 → 64字符"},
      {"100,000 characters from MyMemory", Client::mymemory, repeated("译", 100000), {cut_64},
       "[翻译] 译文过长，已截断: 100000字符 → 64字符"},
      {"a batch line is bounded by its own source line", Client::batch, repeated("译", 2400) + "\n保存",
       {repeated("译", 55) + "…", "保存"}, "[翻译] 译文过长，已截断: 2403字符 → 59字符"},
      {"control characters are dropped", Client::line, "\x1b]0;owned\x07打开\u2028文件\u0085\t\u009b2J", {"]0;owned打开文件2J"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Json youdao = {{"errorCode", "0"}, {"translation", {c.answer}}};
    if (c.client == Client::line || c.client == Client::batch) _server->script("youdao", {.body = youdao});
    if (c.client == Client::proxy) _server->script("proxy", {.record = Json{{"status", "ok"}, {"youdao_response", youdao}}});
    if (c.client == Client::mymemory)
      _server->script("mymemory", {.body = Json{{"responseData", {{"translatedText", c.answer}}}, {"responseStatus", 200}}});
    TextTranslator& translator = make_translator();
    std::vector<std::string> results;
    const std::string console = console_of([&] {
      switch (c.client) {
        case Client::line:
          results = {translator._translate_youdao("Hello world")};
          break;
        case Client::batch:
          results = translator._translate_youdao_batch({"Open file", "Save all"});
          break;
        case Client::proxy:
          results = {translator._translate_via_ecs_proxy("Hello world")};
          break;
        case Client::mymemory:
          results = {translator._translate_mymemory_en2zh("Hello world")};
          break;
      }
    });
    EXPECT_EQ(results, c.results);
    std::vector<std::string> cut_lines;
    for (const std::string& line : text::split_lines(console))
      if (line.starts_with("[翻译] ")) cut_lines.push_back(line);
    EXPECT_EQ(cut_lines, c.cut_line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.cut_line});
    EXPECT_LT(console.size(), 4096u) << "nothing long is printed";
  }
}

}  // namespace
}  // namespace qv
