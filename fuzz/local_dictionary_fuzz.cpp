// The local dictionary file, and looking up lines in it: the first line of the input is the line looked up.
#include <string>

#include "fuzz/fuzz_support.h"
#include "translation/local_dictionary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = qv::fuzz::as_text(data, size);
  const size_t cut = text.find('\n');
  const std::string_view line = text.substr(0, cut);
  const std::string_view file = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
  const qv::LocalDictionary dictionary(qv::fuzz::write_file("local_dict.json", file));
  (void)dictionary.lookup(line);
  (void)dictionary.lookup("Open File");
  return 0;
}
