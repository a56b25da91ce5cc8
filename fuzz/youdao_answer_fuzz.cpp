// A Youdao answer body: parsing and reading it either gives a result or throws the service's own error. A
// translation it gives is bounded by its source and holds no control character but line feeds.
#include <cstdlib>

#include "common/utf8.h"
#include "fuzz/fuzz_support.h"
#include "translation/service_error.h"
#include "translation/text_util.h"
#include "translation/youdao_answer.h"

namespace {

constexpr const char* SOURCE = "Open file";

bool bounded(const std::string& translation) {
  const std::u32string text = qv::utf8::decode(translation);
  if (text.size() > qv::text::translation_limit(SOURCE)) return false;
  for (const char32_t c : text)
    if (c != '\n' && qv::text::is_control(c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto answer = qv::read_youdao_answer(qv::parse_json_object(qv::fuzz::as_text(data, size)), SOURCE);
    if (!bounded(answer.translation)) std::abort();
  } catch (const qv::ServiceError&) {
  }
  return 0;
}
