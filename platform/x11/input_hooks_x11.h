#pragma once
// Global input hook through the X Record extension: a control and a data connection of its own, one thread.
#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input_hooks.h"

namespace qv::platform {

class InputHooksX11 final : public InputHooks {
 public:
  explicit InputHooksX11(InputCallbacks callbacks);
  ~InputHooksX11() override;
  InputHooksX11(const InputHooksX11&) = delete;
  InputHooksX11& operator=(const InputHooksX11&) = delete;

  bool start() override;
  void stop() override;

 private:
  // The fields of one recorded core device event that the callbacks need.
  struct DeviceEvent {
    int type;
    unsigned detail;
    unsigned state;
    int root_x;
    int root_y;
  };

  bool _open();
  void _close();
  void _run();
  void _deliver_pending();
  void _drain_control();
  void _finish_recording();
  bool _wait_for_data(const std::function<bool()>& done);
  void _wake();
  static void _intercept(XPointer self, XRecordInterceptData* data);

  InputCallbacks _callbacks;
  std::mutex _mutex;  // serialises start and stop
  std::thread _thread;
  std::atomic<std::thread::id> _hook_thread_id{};
  std::atomic<bool> _stop_requested{false};
  Display* _control = nullptr;  // context requests and key-map look-ups
  Display* _data = nullptr;     // the recorded events
  XRecordContext _context = 0;
  int _wake_pipe[2] = {-1, -1};
  std::vector<DeviceEvent> _pending;  // filled while replies are read, emptied right after, on the hook thread
  bool _recording = false;
  bool _data_started = false;
  bool _data_ended = false;
};

}  // namespace qv::platform
