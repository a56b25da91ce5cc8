// The line translation front against the loopback services: dictionary first, then the pathway.
#include "translation/line_translator.h"

#include "service_fixture.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

class Front : public ServiceTest {
 protected:
  // The front holds the translator, whose kept connections would make the server wait for them as it stops.
  void TearDown() override {
    _front.reset();
    ServiceTest::TearDown();
  }
  // A front over a translator of the fake services, with `dictionary` as local_dict.json unless it is empty.
  LineTranslator& make_front(const std::string& dictionary) {
    const auto folder = _dir / "resources";
    std::filesystem::create_directories(folder);
    if (!dictionary.empty()) std::ofstream(folder / LocalDictionary::FILE_NAME) << dictionary;
    make_translator();
    ::testing::internal::CaptureStdout();
    _front = std::make_unique<LineTranslator>(_translator, folder);
    _console = ::testing::internal::GetCapturedStdout();
    return *_front;
  }
  template <class Fn>
  std::string console_of(Fn fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<LineTranslator> _front;
  std::string _console;
};

// Keys in lower and mixed case: the tests look up "File" and "Edit" with capitals and "Save As" as
// written.
constexpr const char* DICTIONARY = R"({"file": "文件", "edit": "编辑", "Save As": "另存为"})";

TEST_F(Front, BatchAnswersFromTheDictionaryFirstAndSendsTheRestInOneCall) {
  LineTranslator& front = make_front(DICTIONARY);
  EXPECT_EQ(_console, "[截图翻译] 本地词库已加载: 3条\n");
  std::vector<std::string> results;
  const std::string console = console_of([&] {
    // One line of each kind: empty, a single letter, one for the service with blanks around it, a
    // dictionary entry in another case, and one made of two entries. "File Edit" is put together
    // from 文件 and 编辑, so the dictionary accounts for 2 of the 5 lines.
    results = front._translate_line_batch({"", "a", " Open file ", "File", "File Edit"});
  });
  EXPECT_EQ(results, (std::vector<std::string>{"", "", fake("Open file"), "文件", "文件编辑"}));
  EXPECT_NE(console.find("[翻译-批量] 本地词库命中2/5行\n"), std::string::npos) << console;
  const auto sent = _server->requests("youdao");
  ASSERT_EQ(sent.size(), 1u);
  // The request carries only the line the dictionary could not answer, and without its blanks.
  EXPECT_EQ(sent[0].fields.at("q"), "Open file");
}

// The caller hears the dictionary's answers before anything is sent, then each group's as it comes back, always at
// the input positions; the last it hears is the result.
TEST_F(Front, BatchReportsTheDictionaryAndThenEachGroup) {
  LineTranslator& front = make_front(DICTIONARY);
  // One dictionary line and ten for the service, which go out as a group of 8 and a group of 2.
  std::vector<std::string> texts{"File"};
  for (int i = 0; i < 10; ++i) texts.push_back("Menu item " + std::to_string(i));
  struct Heard {
    size_t requests;
    size_t filled;
    std::vector<std::string> results;
  };
  std::vector<Heard> heard;
  std::vector<std::string> results;
  console_of([&] {
    results = front._translate_line_batch(texts, {}, [&](const std::vector<std::string>& so_far) {
      // Each report is a full-length list in which lines still waiting are empty, so the non-empty
      // ones show the progress.
      const size_t filled = std::count_if(so_far.begin(), so_far.end(), [](const auto& r) { return !r.empty(); });
      // The request count is read inside the callback, which is what proves that the dictionary's
      // report comes before any sending.
      heard.push_back({_server->count("youdao"), filled, so_far});
    });
  });
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].requests, 0u);
  EXPECT_EQ(heard[0].filled, 1u);
  EXPECT_EQ(heard[0].results[0], "文件");
  EXPECT_EQ(heard[1].requests, 1u);
  // The dictionary line plus the first group of 8. "Menu item 7" is at index 8 because "File"
  // takes index 0; index 9 belongs to the second group and is still empty.
  EXPECT_EQ(heard[1].filled, 9u);
  EXPECT_EQ(heard[1].results[8], fake("Menu item 7"));
  EXPECT_EQ(heard[1].results[9], "");
  EXPECT_EQ(heard[2].results, results);
  EXPECT_EQ(results[10], fake("Menu item 9"));

  heard.clear();
  console_of([&] {
    front._translate_line_batch({"File", "Edit"}, {}, [&](const auto& r) { heard.push_back({0, 0, r}); });
  });
  EXPECT_TRUE(heard.empty()) << "all from the dictionary: the result is all there is";

  heard.clear();
  // Without "File" the ten remaining lines still make two groups, but there is no dictionary
  // report before them.
  texts.erase(texts.begin());
  console_of([&] { front._translate_line_batch(texts, {}, [&](const auto& r) { heard.push_back({0, 0, r}); }); });
  EXPECT_EQ(heard.size(), 2u) << "nothing from the dictionary: a report per group only";
}

TEST_F(Front, BatchKeepsLinesWhoseAnswerIsEmptyEmpty) {
  LineTranslator& front = make_front("");
  EXPECT_EQ(_console, "") << "no dictionary file, no dictionary line";
  // The batch answer has a line for "Open" and only a blank for "Close". The client then asks for
  // "Close" alone and gets the second scripted answer, an error code, so that line ends up empty
  // while "Open" keeps its translation.
  _server->script("youdao", {.body = Json{{"errorCode", "0"}, {"translation", {"打开\n "}}}});
  _server->script("youdao", {.body = Json{{"errorCode", "113"}}});
  EXPECT_EQ(front._translate_line_batch({"Open", "Close"}), (std::vector<std::string>{"打开", ""}));
  EXPECT_EQ(_server->count("youdao"), 2u) << "one batch call and the client's own single fallback";
}

TEST_F(Front, PathwayIsReadAtEveryCall) {
  LineTranslator& front = make_front(DICTIONARY);
  // Two lines need a service, as "Save As" comes from the dictionary. youdao sends both in one
  // request and mymemory one request per line; deepl leads to two requests to the youdao service.
  const struct {
    const char* pathway;
    size_t youdao, mymemory;
  } cases[] = {{"youdao", 1, 0}, {"mymemory", 0, 2}, {"deepl", 2, 0}};
  for (const auto& c : cases) {
    _config->set(cfg::TRANSLATION_PATHWAY, c.pathway);
    // The server's counters run on through the loop, so each case compares against its own
    // starting values.
    const size_t youdao = _server->count("youdao"), mymemory = _server->count("mymemory");
    EXPECT_EQ(front._translate_line_batch({"Open file", "Close all", "Save As"}),
              (std::vector<std::string>{fake("Open file"), fake("Close all"), "另存为"}))
        << c.pathway;
    EXPECT_EQ(_server->count("youdao") - youdao, c.youdao) << c.pathway << ": batch requests";
    EXPECT_EQ(_server->count("mymemory") - mymemory, c.mymemory) << c.pathway;
  }
}

// A batch on the MyMemory pathway goes line by line; a failure the next lines would meet too ends it, here on the
// second line, a blank answer does not.
TEST_F(Front, MyMemoryFailuresEndABatchAfterTheirFirstLine) {
  LineTranslator& front = make_front("");
  _config->set(cfg::TRANSLATION_PATHWAY, "mymemory");
  const auto answer = [](Json status, const std::string& text) {
    return ScriptedAnswer{.body = Json{{"responseData", {{"translatedText", text}}}, {"responseStatus", status}}};
  };
  const struct {
    const char* name;
    ScriptedAnswer reply;
    bool stops;
  } cases[] = {
      {"quota status", answer(429, ""), true},
      {"quota warning", answer(200, "MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS"), true},
      {"nested answer", {.raw = "{\"responseStatus\":" + std::string(1000, '[') + "}"}, true},
      {"HTTP 500", {.status = 500, .raw = "down"}, true},
      {"a blank answer", answer(200, " "), false},
  };
  const std::vector<std::string> lines = {"One line", "Two line", "Three line"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _server->script("mymemory", answer(200, "一行"));
    _server->script("mymemory", c.reply);
    const size_t before = _server->count("mymemory");
    std::vector<std::string> results;
    const std::string console = console_of([&] { results = front._translate_line_batch(lines); });
    EXPECT_EQ(_server->count("mymemory") - before, c.stops ? 2u : 3u);
    const std::vector<std::string> expected = {"一行", "", c.stops ? "" : fake("Three line")};
    EXPECT_EQ(results, expected);
    if (c.stops) {
      EXPECT_TRUE(console.ends_with("[翻译-批量] 逐行翻译中止: 服务失败，其余1行未译\n")) << console;
    } else {
      EXPECT_EQ(console.find("逐行翻译中止"), std::string::npos) << console;
    }
  }
}

TEST_F(Front, SingleLinesInBothDirections) {
  LineTranslator& front = make_front(DICTIONARY);
  EXPECT_EQ(front._translate_line_direct(" Save As "), "另存为");
  // A single letter gives an empty result and no request, as the totals at the end confirm.
  EXPECT_EQ(front._translate_line_direct("x"), "");
  EXPECT_EQ(front._translate_line_direct("Open file"), fake("Open file"));
  EXPECT_EQ(front._translate_zh2en_standalone("文件"), fake("文件", "en")) << "no dictionary for Chinese";
  // One Chinese character is three bytes in UTF-8 and is still too short: the length is measured
  // in characters, not bytes.
  EXPECT_EQ(front._translate_zh2en_standalone("文"), "");
  _config->set(cfg::TRANSLATION_PATHWAY, "mymemory");
  EXPECT_EQ(front._translate_line_direct("Close all"), fake("Close all"));
  EXPECT_EQ(front._translate_zh2en_standalone("你好"), fake("你好", "en"));
  // "Open file" and 文件 before the switch of pathway, "Close all" and 你好 after it. The dictionary
  // hit and the two short texts add nothing to either count.
  EXPECT_EQ(_server->count("youdao"), 2u);
  EXPECT_EQ(_server->count("mymemory"), 2u);
}

TEST_F(Front, EmptyAnswersPrintOneLinePerPathway) {
  LineTranslator& front = make_front("");
  // The replies fail in two ways: an error code from youdao and a blank translation from mymemory.
  // An empty console_end stands for the youdao direction from Chinese, which prints no line of its
  // own.
  const struct {
    const char* pathway;
    const char* route;
    ScriptedAnswer reply;
    bool zh2en;
    std::string console_end;  // the last console line
  } cases[] = {
      {"youdao", "youdao", {.body = Json{{"errorCode", "113"}}}, false, "[翻译-直接] 有道返回空: Open file\n"},
      {"mymemory",
       "mymemory",
       {.body = Json{{"responseData", {{"translatedText", " "}}}, {"responseStatus", 200}}},
       false,
       "[翻译-直接] MyMemory未获有效翻译: Open file\n"},
      {"mymemory",
       "mymemory",
       {.body = Json{{"responseData", {{"translatedText", " "}}}, {"responseStatus", 200}}},
       true,
       "[翻译-中译英] MyMemory未获有效翻译: 打开文件\n"},
      {"youdao", "youdao", {.body = Json{{"errorCode", "113"}}}, true, ""},
  };
  for (const auto& c : cases) {
    _config->set(cfg::TRANSLATION_PATHWAY, c.pathway);
    _server->script(c.route, c.reply);
    // A starting value that differs from the expected empty string, so the check below passes only
    // if the call really assigned its result.
    std::string result = "unset";
    const std::string console = console_of([&] {
      result = c.zh2en ? front._translate_zh2en_standalone("打开文件") : front._translate_line_direct("Open file");
    });
    EXPECT_EQ(result, "");
    EXPECT_TRUE(console.ends_with(c.console_end)) << c.pathway << ": " << console;
    // Every string ends with the empty string, so the check above proves nothing for this case.
    // The absence of the tag is tested instead.
    if (c.console_end.empty()) {
      EXPECT_EQ(console.find("[翻译-中译英]"), std::string::npos) << console;
    }
  }
}

}  // namespace
}  // namespace qv
