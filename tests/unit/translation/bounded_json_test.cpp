// Reading untrusted JSON: the depth bound, the short labels that stand in for server values, and one-line messages.
#include "translation/bounded_json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "translation/service_error.h"
#include "translation/text_util.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// Valid JSON of exactly the given depth: nested(2) is "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BoundedJson, DepthIsCountedOutsideStringsOnly) {
  const struct {
    std::string text;
    size_t max;
    bool deeper;
  } cases[] = {
      {nested(64), 64, false},
      {nested(65), 64, true},
      {"{\"a\":[{\"b\":[]}]}", 4, false},
      {"{\"a\":[{\"b\":[]}]}", 3, true},
      {"[\"[[[[[[\"]", 1, false},             // brackets inside a string
      {"[\"\\\"[[[[\"]", 1, false},           // an escaped quote does not end the string
      {"[\"\\\\\",[[]]]", 2, true},           // an escaped backslash does: the brackets after it count
      {"]]]]" + nested(3), 3, false},         // stray closers do not lend depth
      {"", 0, false},
  };
  // Objects and arrays both count: {"a":[{"b":[]}]} opens four levels, so it passes a bound of 4
  // and exceeds 3.
  for (const auto& c : cases) EXPECT_EQ(json_nests_deeper_than(c.text, c.max), c.deeper) << c.text;
}

TEST(BoundedJson, ParsesShallowValuesAndRejectsDeepOnesWithoutRecursing) {
  EXPECT_EQ(parse_bounded_json(nested(64)).size(), 1u);
  EXPECT_EQ(parse_bounded_json("{\"errorCode\":\"0\"}")["errorCode"], "0");
  // The 300000 levels could exhaust the stack of a recursive parser, so the depth has to be
  // checked before parsing. The last text is shallow but cut off, and must fail with the same
  // kind.
  for (const std::string& bad : {nested(65), "{\"errorCode\":" + nested(300000) + "}", std::string("{\"a\":")}) {
    try {
      parse_bounded_json(bad);
      ADD_FAILURE() << bad.substr(0, 20);
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.kind(), "JSONDecodeError");
    }
  }
}

TEST(BoundedJson, LabelsShowShortTextsAndNumbersAndOtherwiseTheType) {
  // A long text is cut to 32 characters, and containers show their type alone, so the private text
  // inside them does not reach a label.
  const struct {
    Json value;
    std::string label;
  } cases[] = {
      {"202", "202"},
      {0, "0"},
      {-1.5, "-1.5"},
      {std::string(40, 'x'), std::string(32, 'x')},
      {Json::array({Json::array({"私人文本"})}), "array"},
      {Json{{"q", "私人文本"}}, "object"},
      {nullptr, "null"},
      {true, "boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_label(c.value), c.label) << c.value.dump();
  EXPECT_EQ(record_outline(Json{{"status", "error"}, {"q", "私人文本"}}), "status=error keys=status,q");
  EXPECT_EQ(record_outline(Json{{"q", "私人文本"}}), "status=missing keys=q");
  Json wide = Json::object();
  // Starting at k100 keeps the names equally long. Sixteen keys, k100 to k115, are listed before
  // the dots.
  for (int i = 0; i < 20; ++i) wide["k" + std::to_string(100 + i)] = i;
  EXPECT_TRUE(record_outline(wide).ends_with(",k114,k115,...")) << record_outline(wide);
}

TEST(OneLine, EscapesControlCharactersAndCutsLongMessagesAtACharacter) {
  const struct {
    std::string message;
    size_t max_chars;
    std::string line;
  } cases[] = {
      {"一\n二\r\n三", text::MAX_MESSAGE_CHARS, "一\\n二\\r\\n三"},
      {"\x1b]0;owned\x07", text::MAX_MESSAGE_CHARS, "\\u001b]0;owned\\u0007"},
      {"\x1b[2J译\t文", text::MAX_MESSAGE_CHARS, "\\u001b[2J译\\t文"},
      {std::string("a\0b", 3), text::MAX_MESSAGE_CHARS, "a\\u0000b"},
      {"\x1f \x7f \u0080 \u009b \u00a0", text::MAX_MESSAGE_CHARS, "\\u001f \\u007f \\u0080 \\u009b \u00a0"},
      {"甲\u2028乙\u2029丙", text::MAX_MESSAGE_CHARS, "甲\\u2028乙\\u2029丙"},
      {"bad \x9b\xc2 byte", text::MAX_MESSAGE_CHARS, "bad \\x9b\\xc2 byte"},
      {"\u0800 \u0905 \U00010000 \U0001F600 \U0010FFFF \xf4\x90\x80\x80", text::MAX_MESSAGE_CHARS,
       "\u0800 \u0905 \U00010000 \U0001F600 \U0010FFFF \\xf4\\x90\\x80\\x80"},
      {"\x80\x80 \xc0\x80 \xe0\x80\x80 \xf0\x80\x80\x80 \xed\xa0\x80 \xed\xbf\xbf \xf5\x80\x80\x80", 100,
       "\\x80\\x80 \\xc0\\x80 \\xe0\\x80\\x80 \\xf0\\x80\\x80\\x80 \\xed\\xa0\\x80 \\xed\\xbf\\xbf "
       "\\xf5\\x80\\x80\\x80"},
      {"\xe2\x80\xa8", 1, "\\u2028"},
      {"\x1b\x1b\x1b", 2, "\\u001b\\u001b..."},
      {"译文译文", 2, "译文..."},
      {"译文", 2, "译文"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::one_line(c.message, c.max_chars), c.line) << c.line;
  EXPECT_EQ(text::one_line(std::string(100000, 'x')).size(), text::MAX_MESSAGE_CHARS + 3);
}

std::string times(const std::string& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(BoundTranslation, CutsAtFourTimesTheSourceAndTwentyAndDropsControlCharacters) {
  const struct {
    const char* name;
    std::string answer, source, result;
    bool cut;
  } cases[] = {
      {"exactly at the limit", times("译", 24), "a", times("译", 24), false},
      {"one over the limit", times("译", 25), "a", times("译", 23) + "…", true},
      {"the cap holds for long sources", times("x", 5000), std::string(2000, 's'), std::string(3999, 'x') + "…", true},
      {"controls dropped before counting", "\x1b" + times("译", 24) + "\x07", "a", times("译", 24), false},
      {"line feeds stay, C1 and separators go", "甲\u0085\n乙\u2028\r\t", "a\nb", "甲\n乙", false},
      {"each line by its own source line", times("译", 30) + "\n" + times("译", 30), std::string(3, 's') + "\n" + "s",
       times("译", 30) + "\n" + times("译", 23) + "…", true},
      {"lines that do not match are bounded whole", times("译", 30) + "\n" + times("译", 30), "ssss",
       times("译", 30) + "\n" + times("译", 4) + "…", true},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(text::bound_translation(c.answer, c.source), c.result) << c.name;
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.starts_with("[翻译] 译文过长，已截断: "), c.cut) << c.name << ": " << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), c.cut ? 1 : 0) << c.name;
  }
  EXPECT_EQ(text::translation_limit("保存文件"), 36u) << "characters, not bytes";
}

}  // namespace
}  // namespace qv
