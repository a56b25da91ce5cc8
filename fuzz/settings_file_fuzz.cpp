// The settings file as found on disk: load never throws, and what a save writes loads back to the same text.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = qv::fuzz::write_file("settings.json", qv::fuzz::as_text(data, size));
  qv::Config first(file);
  first.load_user_config();
  const std::string saved = first.to_file_text();
  const auto again_file = qv::fuzz::write_file("settings-again.json", saved);
  qv::Config second(again_file);
  if (!second.load_user_config() || second.to_file_text() != saved) std::abort();
  return 0;
}
