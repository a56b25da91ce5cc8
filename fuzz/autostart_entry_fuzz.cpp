// Autostart entries: one left by anyone is read without failing hard, and any executable path that the writer
// accepts gives an entry the reader finds.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/autostart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("XDG_CONFIG_HOME", qv::fuzz::scratch().c_str(), 1);
  std::filesystem::create_directories(qv::fuzz::scratch() / "autostart");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = qv::fuzz::as_text(data, size);
  qv::fuzz::write_file("autostart/QuorvantisFuzzRead.desktop", text);
  (void)qv::platform::autostart_entry_present("QuorvantisFuzzRead");

  const std::string path(text.substr(0, text.find('\0')));
  std::string error;
  if (qv::platform::write_autostart_entry("QuorvantisFuzzWrite", "/" + path, error) &&
      !qv::platform::autostart_entry_present("QuorvantisFuzzWrite"))
    std::abort();
  return 0;
}
