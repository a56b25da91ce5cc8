/*
 * Demangles an exception's dynamic type through the C++ ABI, keeping the mangled name when that
 * fails.
 */
#include "common/exception_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace qv {

std::string exception_type_name(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return out;
}

}  // namespace qv
