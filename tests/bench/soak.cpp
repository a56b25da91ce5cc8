// Soak: the real program against the loopback services, hover jobs with the pointer alternating between two text
// windows, then screenshot cycles (Alt+2, drag, Esc). Reports resident memory, threads and descriptors at the start,
// after the warm-up and at the end, and fails when memory grew past a bound after the warm-up or a thread or a
// descriptor was left behind. With --mixed every screenshot cycle also translates the float, recognises it into
// the popup and closes that, and draws and undoes an annotation. Run it on an X server:
//   tests/with-xvfb.sh build-test/tests/bench/soak --jobs 1000 --cycles 200 [--mixed]
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/program_run.h"
#include "tests/support/x11_probe.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qv::test::ChildProcess;
using qv::test::run_capture;

struct Usage {
  long rss_kb = 0;
  int threads = 0;
  int fds = 0;
};

int count_entries(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

Usage usage_of(pid_t pid) {
  Usage u;
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) u.rss_kb = std::atol(line.c_str() + 6);
  u.threads = count_entries(proc / "task");
  u.fds = count_entries(proc / "fd");
  return u;
}

// The names of the threads, for telling which one was left behind.
std::string thread_names(pid_t pid) {
  std::string names;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

void print(const char* when, const Usage& u) {
  std::printf("%-12s resident %7.1f MB, threads %3d, descriptors %3d\n", when, u.rss_kb / 1024.0, u.threads, u.fds);
  std::fflush(stdout);
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool wait_count(const ChildProcess& app, const std::string& what, size_t count, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (occurrences(app.output(), what) >= count) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

void move(int x, int y) { run_capture({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }
void key(const std::string& k) { run_capture({"xdotool", "key", k}); }

void drag(int x1, int y1, int x2, int y2) {
  move(x1, y1);
  run_capture({"xdotool", "mousedown", "1"});
  for (int i = 1; i <= 4; ++i) move(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4);
  run_capture({"xdotool", "mouseup", "1"});
}

std::unique_ptr<ChildProcess> text_window(const fs::path& home, int x, int y, const std::vector<std::string>& lines,
                                          const std::string& tag) {
  auto w = qv::test::start_text_window(x, y, lines, home / (tag + ".log"));
  if (!w->wait_for_output("ready", 10s)) return nullptr;
  return w;
}

// What the idle program holds: short-lived workers end within a moment, and the OCR pool lets its extra engines
// go after half a minute without work.
Usage settled_usage(pid_t pid) {
  std::this_thread::sleep_for(35s);
  return usage_of(pid);
}

}  // namespace

// What a user does with a float besides pinning it: translate, recognise into the popup, annotate and undo.
void use_float(const ChildProcess& app, qv::test::XProbe& probe, int& failures) {
  const size_t translated = occurrences(app.output(), "[截图翻译-普通] 翻译完成");
  key("alt+f");
  if (!wait_count(app, "[截图翻译-普通] 翻译完成", translated + 1, 20s)) ++failures;
  key("alt+d");
  if (const auto popup = probe.wait_for_window("识别结果", 20000)) {
    probe.send_delete(popup->id);
    std::this_thread::sleep_for(300ms);
  } else {
    ++failures;
  }
  run_capture({"xdotool", "mousemove", "200", "625", "click", "1"});  // the float takes the keys again
  key("alt+b");
  std::this_thread::sleep_for(200ms);
  drag(120, 605, 260, 645);
  key("ctrl+z");
  key("Escape");
  std::this_thread::sleep_for(200ms);
}

int main(int argc, char** argv) {
  int jobs = 100, cycles = 20;
  bool mixed = false;
  long max_growth_kb = 5 * 1024;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--mixed") {
      mixed = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (flag == "--jobs") jobs = std::atoi(argv[++i]);
    else if (flag == "--cycles") cycles = std::atoi(argv[++i]);
    else if (flag == "--max-growth-mb") max_growth_kb = std::atol(argv[++i]) * 1024;
  }
  const int warm_jobs = std::max(1, jobs / 5), warm_cycles = std::max(2, cycles / 4);

  const fs::path home = qv::test::make_temp_dir("soak");
  qv::test::write_settings(home,
                           R"({"RANGE_INTERACT_MODE": "auto", "SHOW_STARTUP_TIP": false, "OVERLAY_PROTECT_SEC": 0.0})");
  const qv::test::LoopbackServices services(home);
  if (!services.ok()) return 2;

  const auto left = text_window(home, 60, 600, {"Save the current document before closing",
                                                "Export the selected pages as a portable document"}, "left");
  const auto right = text_window(home, 700, 330, {"Recent documents are listed in the order you opened them",
                                                  "Press the button below to check for updates now"}, "right");
  if (!left || !right) return 2;

  const auto started = qv::test::start_program(services.program_env(home), home / "app.log");
  ChildProcess& app = *started;
  if (!app.wait_for_output("Alt+3 范围标记", 30s)) return 2;
  std::this_thread::sleep_for(1s);
  const Usage start = usage_of(app.pid());
  print("start", start);

  qv::test::XProbe probe;
  int failures = 0;
  // Hover rests with the pointer alternating between the windows, so that every rest reads other text.
  const auto hover = [&](int count) {
    key("alt+1");
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < count; ++i) {
      const size_t started = occurrences(app.output(), "[翻译工作线程] 开始处理");
      move(1200, 780);  // a blank corner first, so the rest is a new one
      std::this_thread::sleep_for(80ms);  // shorter than the settle time: no job there
      if (i % 2 == 0) move(140 + 10 * (i % 7), 615);
      else move(780 + 10 * (i % 7), 345);
      if (!wait_count(app, "[翻译工作线程] 开始处理", started + 1, 20s)) {
        std::printf("rest %d started no job\n", i);
        ++failures;
      }
      std::this_thread::sleep_for(250ms);
    }
    key("alt+1");
  };
  const auto screenshots = [&](int count) {
    for (int i = 0; i < count; ++i) {
      key("alt+2");
      std::this_thread::sleep_for(250ms);
      drag(50, 590, 420, 660);
      std::this_thread::sleep_for(300ms);
      if (mixed) use_float(app, probe, failures);
      key("Escape");
      std::this_thread::sleep_for(200ms);
    }
  };
  // The warm-up is a short session of the same kind: engines, floats, the toolbar and the popup's engine are made
  // on first use, and the OCR pool has loaded and let go of its extra engines once.
  hover(warm_jobs);
  screenshots(warm_cycles);
  const Usage warm = settled_usage(app.pid());
  hover(jobs);
  screenshots(cycles);
  print("warmed up", warm);
  const Usage end = settled_usage(app.pid());
  print("end", end);
  const std::string end_threads = thread_names(app.pid());
  if (std::getenv("QV_SOAK_KEEP") && end.threads > warm.threads)
    std::ofstream(home / "threads.txt") << run_capture({"gdb", "-p", std::to_string(app.pid()), "-batch", "-ex",
                                                        "thread apply all bt 12"});

  app.signal(SIGTERM);
  app.wait(10s);
  if (std::getenv("QV_SOAK_KEEP")) std::printf("files kept in %s\n", home.c_str());
  else fs::remove_all(home);

  bool ok = failures <= (jobs + cycles) / 20;
  if (failures) std::printf("%d steps of %d rests and %d cycles did not happen\n", failures, jobs, cycles);
  if (end.rss_kb - warm.rss_kb > max_growth_kb) {
    std::printf("resident memory grew by %.1f MB after the warm-up\n", (end.rss_kb - warm.rss_kb) / 1024.0);
    ok = false;
  }
  if (end.threads > warm.threads || end.fds > warm.fds) {
    std::printf("left behind: %d threads, %d descriptors; threads: %s\n", end.threads - warm.threads,
                end.fds - warm.fds, end_threads.c_str());
    ok = false;
  }
  std::printf("%d hover jobs, %d screenshot cycles: %s\n", jobs, cycles, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
