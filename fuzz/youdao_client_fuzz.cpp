// A Youdao answer through the whole client: every request of a batch (the batch call, its per-line fallbacks and the
// proxy) gets the fuzz input as its answer. A short deadline bounds the retry pauses, so each input costs little.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "fuzz/http_stand_in.h"
#include "settings/config.h"
#include "settings/provisioning.h"
#include "translation/text_translator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto http = std::make_shared<qv::fuzz::CannedHttp>();
  http->body.assign(qv::fuzz::as_text(data, size));
  qv::Provisioning provisioning;
  provisioning.youdao_app_key = "fuzz-key";
  provisioning.youdao_app_secret = "fuzz-secret";
  provisioning.youdao_url = provisioning.proxy_url = provisioning.mymemory_url = "https://127.0.0.1:1";
  provisioning.proxy_client_id = "fuzz";
  provisioning.proxy_client_secret = "fuzz-client-secret";
  qv::Config config(qv::fuzz::scratch() / "unused.json");
  qv::TextTranslator translator(config, provisioning, qv::fuzz::scratch(),
                                qv::TranslatorLimits{std::chrono::milliseconds(30)}, http);
  (void)translator._translate_youdao_batch({"Open File", "Save the current document"});
  return 0;
}
