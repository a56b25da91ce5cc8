/*
 * Builds the command lines and environments for end-to-end runs and hands them to ChildProcess.
 * LoopbackServices starts the fake server first and reads its port and CA path from its console.
 * program_env() then turns these into variables that start_program() passes to the program, so the
 * services must be ok() before that environment is built.
 */
#include "tests/support/program_run.h"

#include <chrono>
#include <fstream>
#include <regex>

namespace qv::test {

namespace fs = std::filesystem;

std::string built(const std::string& relative) { return std::string(QV_BINARY_DIR) + "/" + relative; }

fs::path settings_file(const fs::path& home) { return home / ".quorvantis_user_config.json"; }

// The temporary stream closes at the end of the statement, so the text is written out before a
// program is started.
void write_settings(const fs::path& home, const std::string& json) { std::ofstream(settings_file(home)) << json; }

std::map<std::string, std::string> home_env(const fs::path& home) {
  return {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", home.string()}};
}

// An early return leaves port_ empty, which is how ok() reports a failed start.
LoopbackServices::LoopbackServices(const fs::path& dir, const std::string& script) {
  std::vector<std::string> argv{built("tests/services/translation/fake_translation_server"), "--dir",
                                (dir / "services").string()};
  if (!script.empty()) {
    // The script has to be on disk before the server is spawned with its path.
    std::ofstream(dir / "script.json") << script;
    argv.insert(argv.end(), {"--script", (dir / "script.json").string()});
  }
  process_ = std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{}, dir / "services.log");
  if (!process_->wait_for_output("FAKE_TRANSLATION_SERVER", std::chrono::seconds(20))) return;
  std::smatch m;
  const std::string out = process_->output();
  // For example "port=4433 ca=/tmp/ca.pem" gives port_ "4433" and ca_ "/tmp/ca.pem"; the CA path
  // ends at the first white space.
  if (!std::regex_search(out, m, std::regex("port=(\\d+) ca=(\\S+)"))) return;
  port_ = m[1];
  ca_ = m[2];
}

std::map<std::string, std::string> LoopbackServices::program_env(const fs::path& home) const {
  auto env = home_env(home);
  // The three service addresses are the same URL, so one server stands behind them.
  env.insert({{"QUORVANTIS_YOUDAO_URL", url()},
              {"QUORVANTIS_PROXY_URL", url()},
              {"QUORVANTIS_MYMEMORY_URL", url()},
              {"QUORVANTIS_CA_BUNDLE", ca_},
              {"QUORVANTIS_YOUDAO_APP_KEY", "qv-test-app-key"},
              {"QUORVANTIS_YOUDAO_APP_SECRET", "qv-test-app-secret"},
              {"QUORVANTIS_SECRETS_FILE", (home / "no-secrets").string()}});
  return env;
}

std::unique_ptr<ChildProcess> start_program(const std::map<std::string, std::string>& env, const fs::path& console,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> argv{built("bin/quorvantis")};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(argv, env, console);
}

std::unique_ptr<ChildProcess> start_text_window(int x, int y, const std::vector<std::string>& lines,
                                                const fs::path& console) {
  // Fixed arguments come first, since the window program takes everything from its fourth argument
  // on as lines.
  std::vector<std::string> argv{built("tests/support/qv_text_window"), std::to_string(x), std::to_string(y), "14"};
  argv.insert(argv.end(), lines.begin(), lines.end());
  return std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{}, console);
}

}  // namespace qv::test
