#pragma once
// Test support: the real program started against the loopback translation services, each as its own process.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace qv::test {

// A file the build made, by its path in the build folder (the program is "bin/quorvantis").
std::string built(const std::string& relative);

// The settings file the program reads in its home, and one written there as a user would leave it.
std::filesystem::path settings_file(const std::filesystem::path& home);
void write_settings(const std::filesystem::path& home, const std::string& json);

// HOME and XDG_RUNTIME_DIR of a run: the settings file and the single-instance lock live there.
std::map<std::string, std::string> home_env(const std::filesystem::path& home);

// The loopback translation services (fake_translation_server) as a process with its files in `dir`, answering
// from `script` (the server's script form) first when one is given.
class LoopbackServices {
 public:
  explicit LoopbackServices(const std::filesystem::path& dir, const std::string& script = "");
  LoopbackServices(const LoopbackServices&) = delete;
  LoopbackServices& operator=(const LoopbackServices&) = delete;

  // True once the server printed its port and CA bundle.
  bool ok() const { return !port_.empty(); }
  const std::string& port() const { return port_; }
  const std::string& ca() const { return ca_; }
  std::string url() const { return "https://127.0.0.1:" + port_; }
  std::string output() const { return process_->output(); }
  // home_env plus the service addresses, the CA bundle and test credentials (no secrets file of the user's).
  std::map<std::string, std::string> program_env(const std::filesystem::path& home) const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string port_, ca_;
};

// The program started with `args` and `env` over the test's own environment, its console going to `console`.
std::unique_ptr<ChildProcess> start_program(const std::map<std::string, std::string>& env,
                                            const std::filesystem::path& console,
                                            const std::vector<std::string>& args = {});

// qv_text_window showing `lines` at x, y in 14 pt; it prints "ready W H" once shown, then "click X Y" per click.
std::unique_ptr<ChildProcess> start_text_window(int x, int y, const std::vector<std::string>& lines,
                                                const std::filesystem::path& console);

}  // namespace qv::test
