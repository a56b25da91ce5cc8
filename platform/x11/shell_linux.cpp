#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <vector>
#include <thread>

extern char** environ;

namespace qv::platform {

bool open_with_default_app(const std::string& target) {
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(target.c_str()), nullptr};
  // The program's provisioned secrets stay with it: the opened application gets the environment without them.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QUORVANTIS_", 11) != 0) env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, env.data()) != 0) return false;
  // Reap the opener in the background so it never lingers as a zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace qv::platform
