// A proxy answer through the client. The first byte chooses the form: the raw body, or the rest sealed and signed
// as the proxy seals a record, so that the fuzzer reaches the envelope's contents and not only its seal.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "fuzz/http_stand_in.h"
#include "settings/provisioning.h"
#include "translation/envelope.h"
#include "translation/proxy_client.h"

namespace {

const char* SECRET = "fuzz-client-secret";

qv::Provisioning provisioning() {
  qv::Provisioning p;
  p.proxy_url = "https://127.0.0.1:1";
  p.proxy_client_id = "fuzz";
  p.proxy_client_secret = SECRET;
  return p;
}

// Brackets deeper than this are left to the raw form: the harness's own parser must not overflow the stack.
bool shallow(std::string_view text) {
  int depth = 0;
  for (const char c : text) {
    depth += (c == '[' || c == '{') - (c == ']' || c == '}');
    if (depth > 64) return false;
  }
  return true;
}

// The proxy's seal around a record, as its answer carries it.
std::string sealed(std::string_view rest) {
  if (!shallow(rest)) return {};
  nlohmann::ordered_json record;
  try {
    record = nlohmann::ordered_json::parse(rest);
  } catch (const std::exception&) {
    return {};
  }
  const std::string data = qv::encrypt_payload(record, SECRET);
  const nlohmann::ordered_json body = {{"data", data}, {"sig", qv::make_signature(data, SECRET)}};
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = qv::fuzz::as_text(data + 1, size - 1);
  auto http = std::make_shared<qv::fuzz::CannedHttp>();
  http->body = (data[0] & 1) ? sealed(rest) : std::string(rest);
  const qv::ProxyClient client(provisioning(), http);
  (void)client.translate("Open", "en", "zh-CHS", "general");
  return 0;
}
