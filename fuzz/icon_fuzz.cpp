// An icon file: any bytes give an image entry or none.
#include "fuzz/fuzz_support.h"
#include "platform/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)qv::platform::ico_png_entry(qv::fuzz::write_file("icon.ico", qv::fuzz::as_text(data, size)));
  return 0;
}
