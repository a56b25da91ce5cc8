// The capture-size entries of the settings window: any typed text gives a size within limits or none.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "panel/range_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = qv::fuzz::as_text(data, size);
  const size_t cut = text.find('\n');
  const std::string_view width = text.substr(0, cut);
  const std::string_view height = cut == std::string_view::npos ? text : text.substr(cut + 1);
  (void)qv::parse_whole_number(text);
  (void)qv::typed_extension(text);
  for (const char* mode : {"medium", "custom"}) {
    if (const auto typed = qv::typed_capture_size(width, height, mode)) {
      if (typed->width <= 0 || typed->height <= 0) std::abort();
      (void)qv::size_label(typed->width, typed->height);
    }
  }
  return 0;
}
