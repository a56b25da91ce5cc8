// A MyMemory answer body through the client: a translation or one failure text, never a crash.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "fuzz/http_stand_in.h"
#include "translation/mymemory_client.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto http = std::make_shared<qv::fuzz::CannedHttp>();
  http->body.assign(qv::fuzz::as_text(data, size));
  const qv::MyMemoryClient client(http, "https://127.0.0.1:1", "en", "zh-CN");
  const auto result = client.translate("Open");
  (void)result.ok();
  return 0;
}
