// Entry point: component check, single-instance guard, then the application object until it stops.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "app/screen_translator_app.h"
#include "app/self_test.h"
#include "platform/components.h"
#include "platform/single_instance.h"
#include "tk/dialog.h"

namespace {

void print_framed(const std::string& head, const std::vector<std::string>& lines) {
  const std::string rule(60, '=');
  std::cout << rule << "\n" << head << "\n";
  for (const auto& l : lines) std::cout << "  - " << l << "\n";
  std::cout << rule << std::endl;
}

[[noreturn]] void finish(int status) {
  std::cout.flush();
  // Background threads may still run; end without static destructors under them.
  std::_Exit(status);
}

// What an interrupt reaches once the application exists.
struct Running {
  std::shared_ptr<qv::tk::Interp> interp;
  qv::ScreenTranslatorApp* app;
};
std::atomic<const Running*> g_running{nullptr};

// Ctrl+C and SIGTERM, taken by a thread that only waits for them. Before the application exists (self-test, guard,
// construction) they end the process at once and quietly; afterwards the first goes through the normal shut-down
// and a second one, should that shut-down hang, ends the process.
void watch_signals(sigset_t set) {
  std::thread([set] {
    bool stopping = false;
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      const Running* running = g_running.load();
      if (!running || stopping) finish(0);
      stopping = true;
      running->interp->post([app = running->app] { app->stop(); });
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // inherited by every thread, so only the watcher receives them
  watch_signals(set);
  qv::platform::init_window_system_threads();

  if (const auto missing = qv::platform::missing_required_components(); !missing.empty()) {
    print_framed("缺少依赖库，请先安装：", missing);
    finish(1);
  }

  std::string error;
  auto interp = qv::tk::Interp::create(argv[0], &error, "quorvantis");
  if (!interp) {
    print_framed("缺少 Tk 图形界面库，请先安装：", {"Tk 8.6 (" + error + ")"});
    finish(1);
  }
  // Tk maps its main window at the first idle moment, which the single-instance box would give it.
  interp->call({"wm", "withdraw", "."});
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--self-test") {
      qv::_startup_self_test();
      break;
    }

  static qv::platform::SingleInstance instance;
  if (!instance.acquire("Quorvantis_ScreenTranslator_SingleInstance")) {
    qv::tk::run_dialog(*interp, {"tk_messageBox", "-icon", "info", "-type", "ok", "-title", "岚枢翻译", "-message",
                                 "程序已在运行中，不能重复启动。"});
    finish(0);
  }

  auto* app = new qv::ScreenTranslatorApp(interp);  // lives until the process ends
  g_running.store(new Running{interp, app});
  app->run();
  finish(0);
}
