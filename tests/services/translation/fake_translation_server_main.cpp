// fake_translation_server: the loopback translation services as a process, for end-to-end tests.
//
//   fake_translation_server [--script FILE] [--dir DIR] [--requests FILE]
//                           [--app-key K] [--app-secret S] [--client-id ID] [--client-secret S]
//                           [--bootstrap-label L] [--bootstrap-salt S] [--default-salt D]
//
// It makes a throw-away CA in DIR (default: a new folder under /tmp, removed at exit), listens on 127.0.0.1 on a
// free port and prints one line on stdout:
//   FAKE_TRANSLATION_SERVER port=<port> ca=<path of the CA file>
// The program under test is then pointed at it with QUORVANTIS_YOUDAO_URL, QUORVANTIS_PROXY_URL and
// QUORVANTIS_MYMEMORY_URL set to https://127.0.0.1:<port>, QUORVANTIS_CA_BUNDLE to the CA file, and the
// QUORVANTIS_* secrets set to the values given here (defaults: see FakeSecrets). --script names a JSON file in
// the form of FakeTranslationServer::load_script; --requests appends one JSON line per request received
// ({"route", "problem", "fields"}). It serves until SIGTERM or SIGINT, or until its parent process ends.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

#include "fake_translation_server.h"

namespace {

int usage() {
  std::cerr << "usage: fake_translation_server [--script FILE] [--dir DIR] [--requests FILE] [--app-key K]\n"
               "         [--app-secret S] [--client-id ID] [--client-secret S] [--bootstrap-label L]\n"
               "         [--bootstrap-salt S] [--default-salt D]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name.rfind("--", 0) != 0 || i + 1 >= argc) return usage();
    options[name.substr(2)] = argv[++i];
  }
  qv::FakeSecrets secrets;
  const std::map<std::string, std::string*> secret_options = {{"app-key", &secrets.app_key},
                                                              {"app-secret", &secrets.app_secret},
                                                              {"client-id", &secrets.client_id},
                                                              {"client-secret", &secrets.client_secret},
                                                              {"bootstrap-label", &secrets.bootstrap_label},
                                                              {"bootstrap-salt", &secrets.bootstrap_salt},
                                                              {"default-salt", &secrets.default_salt}};
  for (const auto& [name, value] : options) {
    if (auto it = secret_options.find(name); it != secret_options.end())
      *it->second = value;
    else if (name != "script" && name != "dir" && name != "requests")
      return usage();
  }

  // End together with the test that started us, whatever happens to it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::filesystem::path dir;
  bool own_dir = false;
  if (options.count("dir")) {
    dir = options["dir"];
    std::filesystem::create_directories(dir);
  } else {
    char pattern[] = "/tmp/qv_fake_services_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    dir = pattern;
    own_dir = true;
  }

  int status = 0;
  try {
    qv::FakeTranslationServer server(dir, secrets);
    if (options.count("script")) {
      std::ifstream in(options["script"]);
      std::stringstream text;
      text << in.rdbuf();
      server.load_script(nlohmann::ordered_json::parse(text.str()));
    }
    std::mutex log_mutex;
    std::ofstream log;
    if (options.count("requests")) log.open(options["requests"], std::ios::app);
    server.on_request([&](const qv::ReceivedRequest& r) {
      if (!log.is_open()) return;
      const nlohmann::ordered_json line = {{"route", r.route}, {"problem", r.problem}, {"fields", r.fields}};
      std::lock_guard lock(log_mutex);
      log << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
    });
    server.start();
    std::cout << "FAKE_TRANSLATION_SERVER port=" << server.port() << " ca=" << server.ca_file().string() << std::endl;
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "fake_translation_server: " << e.what() << "\n";
    status = 1;
  }
  if (own_dir) std::filesystem::remove_all(dir);
  return status;
}
