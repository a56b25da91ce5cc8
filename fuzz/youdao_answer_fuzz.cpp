// A Youdao answer body: parsing and reading it either gives a result or throws the service's own error.
#include "fuzz/fuzz_support.h"
#include "translation/service_error.h"
#include "translation/youdao_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto answer = qv::read_youdao_answer(qv::parse_json_object(qv::fuzz::as_text(data, size)), "Open file");
    (void)answer.has_code("0");
  } catch (const qv::ServiceError&) {
  }
  return 0;
}
