#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace qv::platform {
namespace {

std::filesystem::path lock_folder() {
  for (const char* var : {"XDG_RUNTIME_DIR", "HOME"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::filesystem::is_directory(v)) return v;
  }
  return std::filesystem::temp_directory_path();
}

}  // namespace

bool SingleInstance::acquire(const std::string& name) {
  if (fd_ >= 0) return true;
  const auto path = lock_folder() / ("." + name + ".lock");
  // Close-on-exec, so a program we start never inherits the lock; flock dies with the process, so no stale lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: let the start go on rather than refuse it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qv::platform
