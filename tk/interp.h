#pragma once
// The C++ binding to Tcl/Tk: one interpreter on the UI thread, commands as Tcl_Obj argument vectors (never script
// text built from data), C++ callbacks as Tcl commands, posts from any thread and cancellable timers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;
struct Tcl_Event;

namespace qv::tk {

// One argument of a Tcl command. Lists (for fonts, coordinates) are built from nested Args.
class Arg {
 public:
  Arg(const char* s);
  Arg(const std::string& s);
  Arg(std::string_view s);
  Arg(int v);
  Arg(long v);
  Arg(unsigned long v);
  Arg(double v);
  Arg(std::initializer_list<Arg> list);
  static Arg list(const std::vector<Arg>& items);
  static Arg list(const std::vector<std::string>& items);
  static Arg list(const std::vector<double>& items);
  // Binary data (image file contents) as a Tcl byte array.
  static Arg bytes(const std::string& data);
  Arg(const Arg& other);
  Arg& operator=(const Arg& other);
  ~Arg();
  Tcl_Obj* obj() const { return obj_; }

 private:
  explicit Arg(Tcl_Obj* obj);
  Tcl_Obj* obj_;
};

struct Result {
  bool ok = false;
  std::string value;  // the command's result, or its error message
};

// A window geometry as `wm geometry` takes it: "WxH+X+Y".
std::string geometry(int width, int height, int x, int y);

using Callback = std::function<std::string(const std::vector<std::string>& args)>;
using TimerId = std::uint64_t;

class Interp {
 public:
  // Creates the interpreter with Tk on the calling thread, which becomes the UI thread. Null when Tk cannot start
  // (no display); `error` then says why. Tk names the application, and the main window's class, after `app_name`
  // (default: the last part of `argv0`).
  static std::shared_ptr<Interp> create(const char* argv0, std::string* error, const char* app_name = nullptr);
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Runs one command; an error prints one "[Tk]" console line and yields an empty string.
  std::string call(const std::vector<Arg>& args);
  // Runs one command and reports failure to the caller, printing nothing.
  Result eval(const std::vector<Arg>& args);

  // Registers a callback as a Tcl command with a generated name; the callback's return value becomes the result.
  std::string add_command(Callback fn);
  void delete_command(const std::string& name);

  // Runs `fn` on the UI thread, from any thread. Posts made after shut-down began are dropped.
  void post(std::function<void()> fn);
  // One-shot timer on the UI thread; cancelling an unknown or fired timer does nothing.
  TimerId after(int ms, std::function<void()> fn);
  void cancel(TimerId id);

  // Copies pixels into the photo image `name` (created when missing), resizing it to w x h.
  // `pixel_size` is 3 (RGB) or 4 (RGBA); offsets give the red, green, blue and alpha byte of a pixel.
  bool put_photo(const std::string& name, const unsigned char* pixels, int w, int h, int pitch, int pixel_size,
                 const int offsets[4]);

  // Processes events until no main window is left.
  void main_loop();
  // Marks the start of shut-down: later posts are dropped and pending timers never fire.
  void begin_shutdown();
  bool shutting_down() const { return shutting_down_; }
  bool on_ui_thread() const;

  // While one lives, posted calls and timers wait: a window drawn inside `update` sees no other code run
  // in between.
  class DeferScope {
   public:
    explicit DeferScope(Interp& interp);
    ~DeferScope();
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

   private:
    Interp& interp_;
  };

  Tcl_Interp* raw() const { return interp_; }
  // The X display connection and window id of a Tk path, for the platform layer's window facilities.
  void* x_display() const;
  unsigned long x_window(const std::string& path);

 private:
  Interp() = default;
  struct PostEvent;
  struct Shared;
  static int run_post(::Tcl_Event* ev, int flags);
  static void setup_posts(void* data, int flags);
  static void queue_posts(void* data, int flags);
  static void fire_timer(void* data);
  static int dispatch_command(void* data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

  Tcl_Interp* interp_ = nullptr;
  void* thread_id_ = nullptr;
  std::atomic<bool> shutting_down_{false};
  std::shared_ptr<Shared> shared_;
  std::uint64_t next_command_ = 0;
  std::map<std::string, std::unique_ptr<Callback>> commands_;
  struct Timer;
  std::uint64_t next_timer_ = 0;
  std::map<TimerId, std::unique_ptr<Timer>> timers_;
};

// Cancels its timers when destroyed, so no timer outlives the object that owns it.
class TimerSet {
 public:
  explicit TimerSet(Interp& interp) : interp_(interp) {}
  ~TimerSet() { cancel_all(); }
  TimerSet(const TimerSet&) = delete;
  TimerSet& operator=(const TimerSet&) = delete;
  TimerId after(int ms, std::function<void()> fn);
  void cancel(TimerId id);
  void cancel_all();

 private:
  Interp& interp_;
  std::vector<TimerId> ids_;
};

// Deletes its Tcl commands when destroyed.
class CommandSet {
 public:
  explicit CommandSet(Interp& interp) : interp_(interp) {}
  ~CommandSet();
  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;
  std::string add(Callback fn);
  // A command that ignores its arguments and returns nothing.
  std::string add(std::function<void()> fn);

 private:
  Interp& interp_;
  std::vector<std::string> names_;
};

}  // namespace qv::tk
