#pragma once
// The readable type name of an exception, for the console lines that report a failure.
#include <exception>
#include <string>

namespace qv {

std::string exception_type_name(const std::exception& e);

}  // namespace qv
