#pragma once
// A minimal system-tray host for tests: owns the tray selection of screen 0, embeds every icon that asks to dock
// into its own window, and collects the balloon messages the icons send.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class TrayHost {
 public:
  // The host's window, where embedded icons appear side by side. Without `balloons` it ignores balloon messages,
  // as many tray hosts do.
  TrayHost(int x, int y, int width, int height, bool balloons = true);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool ok() const { return ok_; }
  // Embedded icon windows that still exist.
  std::vector<unsigned long> icons();
  std::vector<std::string> balloons();

 private:
  struct Balloon {
    unsigned long icon = 0;
    long length = 0;
    std::string text;
  };
  void run();
  void handle(void* event);

  void* display_ = nullptr;
  unsigned long window_ = 0;
  bool ok_ = false;
  bool take_balloons_ = true;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<unsigned long> icons_;
  std::vector<Balloon> pending_;
  std::vector<std::string> balloons_;
  std::thread thread_;
};

}  // namespace qv::test
