// Entry point: component check, single-instance guard, then the application object until it stops.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "app/screen_translator_app.h"
#include "app/self_test.h"
#include "platform/components.h"
#include "platform/info_box.h"
#include "platform/single_instance.h"

namespace {

void print_framed(const std::string& head, const std::vector<std::string>& lines) {
  const std::string rule(60, '=');
  std::cout << rule << "\n" << head << "\n";
  for (const auto& l : lines) std::cout << "  - " << l << "\n";
  std::cout << rule << std::endl;
}

// Ctrl+C and SIGTERM end the program quietly through the normal shut-down, from a thread that only waits for them.
void watch_signals(std::shared_ptr<qv::tk::Interp> interp, qv::ScreenTranslatorApp* app) {
  std::thread([interp, app] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    int sig = 0;
    if (sigwait(&set, &sig) == 0) interp->post([app] { app->stop(); });
  }).detach();
}

[[noreturn]] void finish(int status) {
  std::cout.flush();
  // Background threads may still run; end without static destructors under them.
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // inherited by every thread, so only the watcher receives them
  qv::platform::init_window_system_threads();

  if (const auto missing = qv::platform::missing_required_components(); !missing.empty()) {
    print_framed("缺少依赖库，请先安装：", missing);
    finish(1);
  }

  std::string error;
  auto interp = qv::tk::Interp::create(argv[0], &error);
  if (!interp) {
    print_framed("缺少 Tk 图形界面库，请先安装：", {"Tk 8.6 (" + error + ")"});
    finish(1);
  }
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--self-test") {
      qv::_startup_self_test();
      break;
    }

  static qv::platform::SingleInstance instance;
  if (!instance.acquire("Quorvantis_ScreenTranslator_SingleInstance")) {
    qv::platform::show_info_box("岚枢翻译", "程序已在运行中，不能重复启动。");
    finish(0);
  }

  auto* app = new qv::ScreenTranslatorApp(interp);  // lives until the process ends
  watch_signals(interp, app);
  app->run();
  finish(0);
}
