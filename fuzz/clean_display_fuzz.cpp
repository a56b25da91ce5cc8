// The display cleaner turns any text into valid UTF-8, and cleaning twice changes nothing more.
#include <cstdlib>

#include "common/utf8.h"
#include "fuzz/fuzz_support.h"
#include "translation/clean_display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string once = qv::_clean_display(qv::fuzz::as_text(data, size));
  if (!qv::utf8::valid(once)) std::abort();
  if (qv::_clean_display(once) != once) std::abort();
  return 0;
}
