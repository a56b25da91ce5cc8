// The secrets file: any bytes are read without a crash, and no value reaches the console.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "settings/provisioning.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  // Only the file speaks: the environment would override it.
  for (const char* name : {"QUORVANTIS_YOUDAO_APP_KEY", "QUORVANTIS_YOUDAO_APP_SECRET", "QUORVANTIS_PROXY_URL",
                           "QUORVANTIS_PROXY_CLIENT_ID", "QUORVANTIS_PROXY_CLIENT_SECRET", "QUORVANTIS_CA_BUNDLE"})
    ::unsetenv(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = qv::fuzz::write_file("secrets", qv::fuzz::as_text(data, size));
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  (void)qv::load_provisioning(file);
  return 0;
}
