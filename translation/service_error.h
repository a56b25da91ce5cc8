#pragma once
// A failure on the way to a translation, with the kind name its diagnostic line shows.
#include <stdexcept>
#include <string>

namespace qv {

class ServiceError : public std::runtime_error {
 public:
  ServiceError(std::string kind, const std::string& message) : std::runtime_error(message), _kind(std::move(kind)) {}
  const std::string& kind() const { return _kind; }

 private:
  std::string _kind;
};

}  // namespace qv
