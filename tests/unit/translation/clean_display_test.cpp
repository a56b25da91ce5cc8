#include "translation/clean_display.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CleanDisplay, KeepsChineseDigitsSymbolsAndSourceAbbreviationsOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"你好，World！", "你好"},
      {"使用API接口", "使用API接口"},
      {"文件(F)", "文件(F)"},
      {"NVIDIA显卡", "显卡"},  // six letters: no abbreviation
      {"这是 Apple 公司", "这是 公司"},
      {"Hello!", ""},
      {"A★B 测试", "测试"},  // A and B meet once the star is gone and form the run "AB"
      {"版本 2.0.", "版本 2.0"},
      {"A+B 公式", "A+B 公式"},
      {"第①章 ⑩", "第①章"},  // ⑩ has the numeric type Numeric, not Digit
      {"", ""},
      {"。，！", ""},
      {"  …保存……  ", "保存"},
      {"打开\t\t文件\n", "打开文件"},  // tabs and line breaks are removed, not folded
      {"打开   文件", "打开 文件"},
      {"打开\u3000文件", "打开文件"},              // ideographic space
      {"价格 ＄5，共１２件", "价格 5，共１２件"},  // full-width digits stay, the dollar sign goes
      {"温度²³ ٣", "温度²³ ٣"},                    // superscript and Arabic-Indic digits
      {"“引号” «x» 'y'", "引号 ''"},               // curly quotes go, straight apostrophes stay
      {"ＡＢＣ全角", "全角"},                      // full-width Latin letters
      {"カタカナ한글中文", "中文"},
      {"Café咖啡", "咖啡"},  // the accented letter goes; "Caf" is no abbreviation
      {"CPU和GPU和Cpu", "CPU和GPU和"},
      {"USB-C接口", "USB-C接口"},
      {"ok OK", "OK"},
      {"x@y.z", "@"},
      {"a_b=c;", "_=;"},
      {"\xff中", "中"},  // invalid UTF-8 byte
  };
  for (const auto& c : cases) EXPECT_EQ(_clean_display(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv
