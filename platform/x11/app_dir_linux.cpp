#include "platform/app_dir.h"

#include <system_error>

namespace qv::platform {

std::filesystem::path executable_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path resource_dir() {
  const auto dir = executable_dir();
  std::error_code ec;
  if (std::filesystem::is_directory(dir / "resources", ec)) return dir / "resources";
  return dir;
}

}  // namespace qv::platform
