#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace qv::platform {
namespace {

// Where the lock may live, in order. The runtime folder and the home are the user's own; in the shared temporary
// folder the file carries the user's number, so users never share one lock.
std::vector<std::filesystem::path> lock_files(const std::string& name) {
  std::vector<std::filesystem::path> out;
  for (const char* var : {"XDG_RUNTIME_DIR", "HOME"}) {
    const char* v = std::getenv(var);
    if (v && *v == '/') out.push_back(std::filesystem::path(v) / ("." + name + ".lock"));
  }
  std::error_code ec;
  const auto temp = std::filesystem::temp_directory_path(ec);
  out.push_back((ec ? std::filesystem::path("/tmp") : temp) /
                ("." + name + "-" + std::to_string(::geteuid()) + ".lock"));
  return out;
}

// The opened lock file, or -1 with `err` set. Close-on-exec, so a program we start never inherits the lock; never
// through a link, and only a plain file of our own, so no other user can hand us a lock of theirs.
int open_lock(const std::filesystem::path& path, int& err) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    err = EPERM;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool SingleInstance::acquire(const std::string& name) {
  if (fd_ >= 0) return true;
  std::string why;
  auto note = [&why](const std::filesystem::path& path, int err) {
    why += (why.empty() ? "" : "; ") + path.string() + ": " + std::system_category().message(err);
  };
  for (const auto& path : lock_files(name)) {
    int err = 0;
    const int fd = open_lock(path, err);
    if (fd < 0) {
      note(path, err);
      continue;
    }
    // flock dies with the process, so a crash leaves no stale lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return false;
      note(path, err);
      continue;
    }
    fd_ = fd;
    return true;
  }
  // No place for a lock: the start goes on rather than being refused.
  std::cout << "[启动] 无法创建单实例锁，不再检查重复启动: " << why << std::endl;
  return true;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qv::platform
