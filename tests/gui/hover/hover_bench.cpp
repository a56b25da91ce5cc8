// Benchmark (not a test): the time from the settle timer firing to the result window being mapped, for the default
// 640 x 300 grab, over repeated rests on new points. Run it on an X server, e.g.
//   tests/with-xvfb.sh build/tests/gui/hover/hover_bench
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>
#include <vector>

#include "tests/support/process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
const std::string kBin = QV_BINARY_DIR;
constexpr double kSettle = 0.15;

// The next map of a window other than the 26 x 26 stage indicator, seconds after `since`; negative on time-out.
double wait_for_result_map(Display* d, Clock::time_point since, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != MapNotify) continue;
      XWindowAttributes a;
      if (XGetWindowAttributes(d, ev.xmap.window, &a) && !(a.width == 26 && a.height == 26))
        return std::chrono::duration<double>(Clock::now() - since).count();
    }
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  using qv::test::ChildProcess;
  const fs::path home = qv::test::make_temp_dir("hover_bench");
  // No protection time, so every rest on a new point makes a new result window.
  std::ofstream(home / ".quorvantis_user_config.json")
      << R"({"RANGE_INTERACT_MODE": "auto", "SHOW_STARTUP_TIP": false, "OVERLAY_PROTECT_SEC": 0.0})";

  ChildProcess services({kBin + "/tests/services/translation/fake_translation_server", "--dir",
                         (home / "services").string()},
                        {}, home / "services.log");
  if (!services.wait_for_output("FAKE_TRANSLATION_SERVER", 20s)) return 1;
  std::smatch m;
  const std::string line = services.output();
  std::regex_search(line, m, std::regex("port=(\\d+) ca=(\\S+)"));
  const std::string base = "https://127.0.0.1:" + m[1].str(), ca = m[2];

  std::vector<std::string> text{kBin + "/tests/support/qv_text_window", "300", "250", "14"};
  for (const char* l : {"File Edit View Insert Format Tools Table Window Help",
                        "Save the current document before closing the window",
                        "Export the selected pages as a portable document file",
                        "Recent documents are listed in the order you opened them",
                        "Press the button below to check for updates now"})
    text.emplace_back(l);
  ChildProcess window(text, {}, home / "window.log");
  if (!window.wait_for_output("ready", 10s)) return 1;

  ChildProcess app({kBin + "/bin/quorvantis"},
                   {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", home.string()}, {"QUORVANTIS_YOUDAO_URL", base},
                    {"QUORVANTIS_PROXY_URL", base}, {"QUORVANTIS_MYMEMORY_URL", base}, {"QUORVANTIS_CA_BUNDLE", ca},
                    {"QUORVANTIS_YOUDAO_APP_KEY", "qv-test-app-key"},
                    {"QUORVANTIS_YOUDAO_APP_SECRET", "qv-test-app-secret"}},
                   home / "app.log");
  if (!app.wait_for_output("Alt+3 范围标记 → 框选区域OCR翻译标记", 20s)) return 1;
  std::this_thread::sleep_for(1s);

  Display* d = XOpenDisplay(nullptr);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  qv::test::run_capture({"xdotool", "key", "alt+1"});
  std::this_thread::sleep_for(500ms);

  std::vector<double> samples;
  for (int i = 0; i < 16; ++i) {
    // Far away first, so the rest point is a counted move and the last window is gone.
    XTestFakeMotionEvent(d, -1, 1200, 760, 0);
    XSync(d, False);
    std::this_thread::sleep_for(400ms);
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
    }
    XTestFakeMotionEvent(d, -1, 340 + 37 * (i % 8), 265 + 36 * (i % 5), 0);
    XSync(d, False);
    const auto moved = Clock::now();
    const double t = wait_for_result_map(d, moved, 10s);
    if (t > 0) samples.push_back(t - kSettle);
  }
  XCloseDisplay(d);
  app.signal(SIGTERM);
  app.wait(5s);
  fs::remove_all(home);
  if (samples.empty()) {
    std::cout << "no result window appeared" << std::endl;
    return 1;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("hover latency, settle timer to result window mapped (640x300 grab): median %.0f ms, "
              "min %.0f ms, max %.0f ms over %zu rests\n",
              1000 * samples[samples.size() / 2], 1000 * samples.front(), 1000 * samples.back(), samples.size());
  return 0;
}
