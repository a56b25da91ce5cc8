#pragma once
// Test support: the program as a child process with its own environment, its console captured to a file.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qv::test {

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_overrides,
               const std::filesystem::path& output_file);
  ~ChildProcess();  // kills the child when it still runs

  bool running();
  // Waits for the exit; the status, or -1 on time-out.
  int wait(std::chrono::milliseconds timeout);
  void signal(int sig);
  std::string output() const;
  // Waits until the console output contains `text`.
  bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  std::filesystem::path output_file_;
};

// A fresh, empty folder under the temp folder, removed by the caller.
std::filesystem::path make_temp_dir(const std::string& tag);

// Runs a command with an argument vector (no shell), returns its standard output.
std::string run_capture(const std::vector<std::string>& argv);

}  // namespace qv::test
