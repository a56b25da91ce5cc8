// An icon file: any bytes give an image within the reader's bounds or none, with the reason.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto image = qv::platform::read_ico_file(qv::fuzz::write_file("icon.ico", qv::fuzz::as_text(data, size)),
                                                 &error);
  if (image && (image->empty() || image->cols > 1024 || image->rows > 1024)) std::abort();
  return 0;
}
