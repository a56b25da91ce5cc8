// Opening a proxy envelope: any bytes give a JSON object or the service's own error.
#include "fuzz/fuzz_support.h"
#include "translation/envelope.h"
#include "translation/service_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    (void)qv::decrypt_payload(qv::fuzz::as_text(data, size), "fuzz-client-secret");
  } catch (const qv::ServiceError&) {
  }
  return 0;
}
