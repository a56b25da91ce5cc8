#pragma once
// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on the session bus
// (the test runs under its own bus) and records every notification it is sent, or refuses them all.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace qv::test {

class NotifyService {
 public:
  struct Note {
    std::string app_name;
    std::string summary;
    std::string body;
  };

  explicit NotifyService(bool accept = true);
  ~NotifyService();
  NotifyService(const NotifyService&) = delete;
  NotifyService& operator=(const NotifyService&) = delete;

  // The name is owned and calls are answered.
  bool ok() const { return owned_; }
  std::vector<Note> notes();

  // For the bus callbacks.
  void on_call(const char* method, void* parameters, void* invocation);
  void on_name(bool owned);

 private:
  void run();

  bool accept_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::vector<Note> notes_;
  bool owned_ = false, settled_ = false;
  std::thread thread_;
};

}  // namespace qv::test
