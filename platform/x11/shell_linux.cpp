#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

extern char** environ;

namespace qv::platform {

bool open_with_default_app(const std::string& target) {
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener in the background so it never lingers as a zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace qv::platform
