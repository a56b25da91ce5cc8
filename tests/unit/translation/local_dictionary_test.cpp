#include "translation/local_dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

class DictionaryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("qv_dict_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  fs::path write(const std::string& bytes) {
    const fs::path file = _dir / LocalDictionary::FILE_NAME;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // Loads and returns what the console showed.
  std::string load(const fs::path& file, LocalDictionary& dict) {
    ::testing::internal::CaptureStdout();
    dict = LocalDictionary(file);
    return ::testing::internal::GetCapturedStdout();
  }
  fs::path _dir;
};

TEST_F(DictionaryFile, LooksUpInThreeTiers) {
  LocalDictionary dict;
  EXPECT_EQ(load(write(R"({"file": "文件", "edit": "编辑", "Save As": "另存为", "Open": "打开"})"), dict),
            "[截图翻译] 本地词库已加载: 4条\n");
  const struct {
    const char* line;
    std::optional<std::string> answer;
  } cases[] = {
      {"Save As", "另存为"},        // the line itself
      {"FILE", "文件"},             // in lower case
      {"File Edit", "文件编辑"},    // word by word, nothing between
      {"Open File", "打开文件"},    // each word in its own case first
      {"File edit", std::nullopt},  // a word not capitalised
      {"File Edit View", std::nullopt},
      {"save as", std::nullopt},  // the key is not in lower case
      {"File", "文件"},
      {"Edit  File", "编辑文件"},  // cut at runs of white space
  };
  for (const auto& c : cases) EXPECT_EQ(dict.lookup(c.line), c.answer) << c.line;
}

TEST_F(DictionaryFile, LowerCaseTiersFoldCaseAcrossScripts) {
  LocalDictionary dict;
  load(write(R"({"café": "咖啡馆", "straße": "街道", "ｆｉｌｅ": "全角文件", "Éditer": "编辑器", "résumé": "简历",
                "Menu": "菜单"})"),
       dict);
  const struct {
    const char* line;
    std::optional<std::string> answer;
  } cases[] = {
      {"CAFÉ", "咖啡馆"},            // accented capital
      {"STRASSE", "街道"},           // full folding: ß and ss meet
      {"Straße", "街道"},
      {"ＦＩＬＥ", "全角文件"},      // full-width letters
      {"ÉDITER", std::nullopt},      // the key is not in lower case
      {"Résumé Menu", "简历菜单"},   // word tier: an accented capital starts a word
      {"ÉDITER MENU", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dict.lookup(c.line), c.answer) << c.line;
}

TEST_F(DictionaryFile, LoadFailuresLeaveItEmptyAndNotLoaded) {
  const struct {
    const char* name;
    std::string bytes;
    const char* console_start;
  } cases[] = {
      {"broken JSON", "{\"file\": ", "[截图翻译] 本地词库加载失败: "},
      {"array", "[\"file\"]", "[截图翻译] 本地词库加载失败: "},
      {"invalid UTF-8", "{\"file\": \"\xff\"}", "[截图翻译] 本地词库加载失败: "},
      {"nested too deep", "{\"file\": " + std::string(100000, '[') + "}", "[截图翻译] 本地词库加载失败: nesting deeper"},
  };
  for (const auto& c : cases) {
    LocalDictionary dict;
    const std::string console = load(write(c.bytes), dict);
    EXPECT_EQ(console.rfind(c.console_start, 0), 0u) << c.name << ": " << console;
    EXPECT_FALSE(dict.loaded()) << c.name;
    EXPECT_EQ(dict.lookup("file"), std::nullopt) << c.name;
  }
}

TEST_F(DictionaryFile, MissingFileIsSilentAndEntriesThatAreNotTextAreSkipped) {
  LocalDictionary dict;
  EXPECT_EQ(load(_dir / "absent.json", dict), "");
  EXPECT_FALSE(dict.loaded());

  EXPECT_EQ(load(write(R"({"file": "文件", "edit": 3, "view": null, "tools": ["工具"]})"), dict),
            "[截图翻译] 本地词库已加载: 1条\n");
  EXPECT_EQ(dict.lookup("file"), "文件");
  EXPECT_EQ(dict.lookup("edit"), std::nullopt);
  EXPECT_EQ(dict.lookup("File Edit"), std::nullopt);
}

}  // namespace
}  // namespace qv
