/*
 * Wraps a Tcl/Tk interpreter for C++ callers: Arg holds Tcl values by reference count, eval() and
 * call() run commands, and registered callbacks let scripts call C++. The thread that runs
 * create() becomes the UI thread. Other threads hand over work with post(), which stores it under
 * the mutex in Shared and wakes the UI thread, where an event source turns it into Tcl events for
 * run_post(). Timers and posted calls wait while a DeferScope exists and are dropped after
 * begin_shutdown(). TimerSet and CommandSet remember what they registered so it can be released
 * together.
 */
#include "tk/interp.h"

#include <tcl.h>
#include <tk.h>

#include <deque>
#include <iostream>
#include <mutex>

namespace qv::tk {

// ---- Arg ----

Arg::Arg(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
// A new Tcl object starts with a count of zero; the constructor delegated to takes the one
// reference that the destructor gives back.
Arg::Arg(const char* s) : Arg(Tcl_NewStringObj(s, -1)) {}
Arg::Arg(const std::string& s) : Arg(Tcl_NewStringObj(s.data(), static_cast<int>(s.size()))) {}
Arg::Arg(std::string_view s) : Arg(Tcl_NewStringObj(s.data(), static_cast<int>(s.size()))) {}
Arg::Arg(int v) : Arg(Tcl_NewIntObj(v)) {}
Arg::Arg(long v) : Arg(Tcl_NewLongObj(v)) {}
// The value passes through a signed 64-bit integer, so anything above 2^63 - 1 would turn
// negative.
Arg::Arg(unsigned long v) : Arg(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(v))) {}
Arg::Arg(double v) : Arg(Tcl_NewDoubleObj(v)) {}
Arg::Arg(std::initializer_list<Arg> list) : Arg(Tcl_NewListObj(0, nullptr)) {
  for (const Arg& a : list) Tcl_ListObjAppendElement(nullptr, obj_, a.obj());
}
Arg::Arg(const Arg& other) : obj_(other.obj_) { Tcl_IncrRefCount(obj_); }
Arg& Arg::operator=(const Arg& other) {
  // Taking the new reference first keeps self-assignment valid: with a count of 1, releasing first
  // would free the object.
  Tcl_IncrRefCount(other.obj_);
  Tcl_DecrRefCount(obj_);
  obj_ = other.obj_;
  return *this;
}
Arg::~Arg() { Tcl_DecrRefCount(obj_); }

Arg Arg::list(const std::vector<Arg>& items) {
  Arg out(Tcl_NewListObj(0, nullptr));
  for (const Arg& a : items) Tcl_ListObjAppendElement(nullptr, out.obj_, a.obj());
  return out;
}
Arg Arg::list(const std::vector<std::string>& items) {
  std::vector<Arg> args(items.begin(), items.end());
  return list(args);
}
Arg Arg::list(const std::vector<double>& items) {
  std::vector<Arg> args(items.begin(), items.end());
  return list(args);
}

Arg Arg::bytes(const std::string& data) {
  // A byte array keeps zero bytes and bytes above 127 as they are, where a string object would be
  // read as UTF-8.
  return Arg(Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())));
}

std::string geometry(int width, int height, int x, int y) {
  // The plus signs stay in front of negative positions: x = -5 gives "+-5", five pixels beyond the
  // left edge, while a bare "-5" would count from the right edge.
  return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

// ---- Interp ----

struct Interp::Shared : std::enable_shared_from_this<Interp::Shared> {
  // Guards open and posted, the two members that posting threads touch.
  std::mutex mutex;
  bool open = true;
  // Posted calls wait here until the UI thread turns them into Tcl events: a Tcl allocation on a posting thread
  // would give that thread an allocator cache of its own, which Tcl keeps after the thread ends.
  std::deque<std::function<void()>> posted;
  Tcl_ThreadId thread{};
  int defer_depth = 0;  // UI thread only
};

struct Interp::PostEvent {
  // Must be the first member: Tcl handles only a Tcl_Event pointer, and run_post casts it back.
  // The other members are raw pointers because Tcl frees the block without running destructors.
  Tcl_Event header;
  std::function<void()>* fn;
  std::shared_ptr<Shared>* shared;
};

struct Interp::Timer {
  Interp* owner;
  TimerId id;
  Tcl_TimerToken token;
  std::function<void()> fn;
};

std::shared_ptr<Interp> Interp::create(const char* argv0, std::string* error, const char* app_name) {
  Tcl_FindExecutable(argv0);
  std::shared_ptr<Interp> self(new Interp());
  self->interp_ = Tcl_CreateInterp();
  // Set before Tk_Init, which takes the application's name from argv0.
  Tcl_SetVar2Ex(self->interp_, "argv0", nullptr, Tcl_NewStringObj(app_name ? app_name : argv0, -1), TCL_GLOBAL_ONLY);
  if (Tcl_Init(self->interp_) != TCL_OK || Tk_Init(self->interp_) != TCL_OK) {
    // Copied before returning, because destroying self also deletes the interpreter that owns the
    // message.
    if (error) *error = Tcl_GetStringResult(self->interp_);
    return nullptr;
  }
  self->shared_ = std::make_shared<Shared>();
  self->shared_->thread = Tcl_GetCurrentThread();
  self->thread_id_ = self->shared_->thread;
  // The event source holds a plain pointer to Shared, so the destructor removes it while shared_
  // is still alive.
  Tcl_CreateEventSource(&Interp::setup_posts, &Interp::queue_posts, self->shared_.get());
  // A script error inside an event binding must print one line, never open Tk's error dialog.
  const std::string bgerror = self->add_command([](const std::vector<std::string>& args) {
    std::cout << "[Tk] 后台错误: " << (args.empty() ? "" : args[0]) << std::endl;
    return std::string();
  });
  self->call({"interp", "bgerror", "", bgerror});
  return self;
}

Interp::~Interp() {
  // Closing comes first, so calls already queued as Tcl events find open false and do nothing.
  // Commands are deleted before commands_ goes, since Tcl holds pointers to the callbacks in it.
  begin_shutdown();
  if (shared_) Tcl_DeleteEventSource(&Interp::setup_posts, &Interp::queue_posts, shared_.get());
  for (auto& [id, timer] : timers_) Tcl_DeleteTimerHandler(timer->token);
  timers_.clear();
  if (interp_) {
    for (auto& [name, fn] : commands_) Tcl_DeleteCommand(interp_, name.c_str());
    Tcl_DeleteInterp(interp_);
  }
}

Result Interp::eval(const std::vector<Arg>& args) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(args.size());
  for (const Arg& a : args) objv.push_back(a.obj());
  // Each Arg is passed as one finished word with no script parsing, so blanks, brackets and dollar
  // signs in it need no quoting.
  const int rc = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  Result r{rc == TCL_OK, Tcl_GetStringResult(interp_)};
  Tcl_ResetResult(interp_);
  return r;
}

std::string Interp::call(const std::vector<Arg>& args) {
  // A failure is printed with the first two words of the command and becomes an empty string.
  // Callers that must tell this from an empty result need eval().
  Result r = eval(args);
  if (r.ok) return r.value;
  std::string head = args.empty() ? "" : Tcl_GetString(args[0].obj());
  if (args.size() > 1) head += std::string(" ") + Tcl_GetString(args[1].obj());
  std::cout << "[Tk] " << head << ": " << r.value << std::endl;
  return {};
}

int Interp::dispatch_command(void* data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* fn = static_cast<Callback*>(data);
  std::vector<std::string> args;
  args.reserve(objc > 0 ? objc - 1 : 0);
  for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
  try {
    const std::string out = (*fn)(args);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(out.data(), static_cast<int>(out.size())));
  } catch (const std::exception& e) {
    // An exception must not travel through Tcl's C frames. It is printed and the script continues,
    // as the command still returns TCL_OK.
    std::cout << "[Tk] 回调异常: " << e.what() << std::endl;
  }
  return TCL_OK;
}

std::string Interp::add_command(Callback fn) {
  std::string name = "::qv_cb" + std::to_string(++next_command_);
  // Tcl keeps the raw address of the callback; being on the heap, it stays put when the map takes
  // over the holder.
  auto holder = std::make_unique<Callback>(std::move(fn));
  Tcl_CreateObjCommand(interp_, name.c_str(), &Interp::dispatch_command, holder.get(), nullptr);
  commands_.emplace(name, std::move(holder));
  return name;
}

void Interp::delete_command(const std::string& name) {
  auto it = commands_.find(name);
  if (it == commands_.end()) return;
  Tcl_DeleteCommand(interp_, name.c_str());
  commands_.erase(it);
}

int Interp::run_post(Tcl_Event* ev, int /*flags*/) {
  auto* post = reinterpret_cast<PostEvent*>(ev);
  // Checked before ownership is taken: returning 0 leaves the event in the queue with both
  // pointers intact for a later try.
  if ((*post->shared)->defer_depth > 0) return 0;  // stays queued; runs once the scope ends
  std::unique_ptr<std::function<void()>> fn(post->fn);
  std::unique_ptr<std::shared_ptr<Shared>> shared(post->shared);
  bool open;
  {
    std::lock_guard lock((*shared)->mutex);
    // The flag is read under the lock, but the call runs after its release, so it may itself use
    // post() without a deadlock.
    open = (*shared)->open;
  }
  if (open) {
    try {
      (*fn)();
    } catch (const std::exception& e) {
      std::cout << "[Tk] 投递调用异常: " << e.what() << std::endl;
    }
  }
  return 1;
}

void Interp::post(std::function<void()> fn) {
  {
    std::lock_guard lock(shared_->mutex);
    // After shutdown has begun, the call is dropped without notice to the poster.
    if (!shared_->open) return;
    shared_->posted.push_back(std::move(fn));
  }
  Tcl_ThreadAlert(shared_->thread);
}

void Interp::setup_posts(void* data, int /*flags*/) {
  auto* shared = static_cast<Shared*>(data);
  std::lock_guard lock(shared->mutex);
  if (shared->posted.empty()) return;
  Tcl_Time now{0, 0};
  // A zero block time keeps Tcl from sleeping while calls are waiting, so queue_posts gets its
  // turn at once.
  Tcl_SetMaxBlockTime(&now);
}

// On the UI thread: each posted call becomes a Tcl event, in the order of posting.
void Interp::queue_posts(void* data, int /*flags*/) {
  auto* shared = static_cast<Shared*>(data);
  std::deque<std::function<void()>> calls;
  {
    std::lock_guard lock(shared->mutex);
    // Swapping keeps the lock short; the Tcl allocations below happen without holding up posting
    // threads.
    calls.swap(shared->posted);
  }
  for (auto& fn : calls) {
    // Must come from Tcl_Alloc, because Tcl frees the event itself once run_post returns 1.
    auto* ev = reinterpret_cast<PostEvent*>(Tcl_Alloc(sizeof(PostEvent)));
    ev->header.proc = &Interp::run_post;
    ev->header.nextPtr = nullptr;
    ev->fn = new std::function<void()>(std::move(fn));
    // Each event shares ownership, so run_post can still read Shared if the Interp is gone by
    // then.
    ev->shared = new std::shared_ptr<Shared>(shared->shared_from_this());
    Tcl_QueueEvent(&ev->header, TCL_QUEUE_TAIL);
  }
}

void Interp::fire_timer(void* data) {
  auto* timer = static_cast<Timer*>(data);
  Interp* self = timer->owner;
  auto it = self->timers_.find(timer->id);
  if (it == self->timers_.end()) return;
  if (self->shared_->defer_depth > 0) {
    // Tries again every 5 ms while a scope is active. The new token replaces the used one, so
    // cancel() still reaches the timer.
    timer->token = Tcl_CreateTimerHandler(5, &Interp::fire_timer, timer);
    return;
  }
  // Taken out of the map before it runs, so the function may set timers or cancel its own id,
  // which is then simply not found.
  std::unique_ptr<Timer> owned = std::move(it->second);
  self->timers_.erase(it);
  if (self->shutting_down_) return;
  try {
    owned->fn();
  } catch (const std::exception& e) {
    std::cout << "[Tk] 定时器异常: " << e.what() << std::endl;
  }
}

TimerId Interp::after(int ms, std::function<void()> fn) {
  const TimerId id = ++next_timer_;
  auto timer = std::make_unique<Timer>(Timer{this, id, nullptr, std::move(fn)});
  timer->token = Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, &Interp::fire_timer, timer.get());
  timers_.emplace(id, std::move(timer));
  return id;
}

void Interp::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Tcl_DeleteTimerHandler(it->second->token);
  timers_.erase(it);
}

bool Interp::put_photo(const std::string& name, const unsigned char* pixels, int w, int h, int pitch,
                       int pixel_size, const int offsets[4]) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp_, name.c_str());
  if (!photo) {
    if (!eval({"image", "create", "photo", name}).ok) return false;
    photo = Tk_FindPhoto(interp_, name.c_str());
    if (!photo) return false;
  }
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(pixels);
  block.width = w;
  block.height = h;
  block.pitch = pitch;
  block.pixelSize = pixel_size;
  for (int i = 0; i < 4; ++i) block.offset[i] = offsets[i];
  // Fits the photo to the new picture; otherwise a smaller one would leave the edges of a larger
  // predecessor.
  if (Tk_PhotoSetSize(interp_, photo, w, h) != TCL_OK) return false;
  // COMPOSITE_SET replaces the old pixels, transparency included, instead of blending over them.
  return Tk_PhotoPutBlock(interp_, photo, &block, 0, 0, w, h, TK_PHOTO_COMPOSITE_SET) == TCL_OK;
}

Interp::DeferScope::DeferScope(Interp& interp) : interp_(interp) { ++interp_.shared_->defer_depth; }
Interp::DeferScope::~DeferScope() {
  // Scopes can nest; when the last one ends, the UI thread is woken to run the posted calls that
  // were held back.
  if (--interp_.shared_->defer_depth == 0) Tcl_ThreadAlert(interp_.shared_->thread);
}

void Interp::main_loop() { Tk_MainLoop(); }

void Interp::begin_shutdown() {
  shutting_down_ = true;
  // shared_ is still null when create() failed, and the destructor comes through here in that case
  // too.
  if (!shared_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->open = false;
}

bool Interp::on_ui_thread() const { return Tcl_GetCurrentThread() == static_cast<Tcl_ThreadId>(thread_id_); }

void* Interp::x_display() const {
  Tk_Window main = Tk_MainWindow(interp_);
  return main ? Tk_Display(main) : nullptr;
}

unsigned long Interp::x_window(const std::string& path) {
  Tk_Window main = Tk_MainWindow(interp_);
  if (!main) return 0;
  Tk_Window win = Tk_NameToWindow(interp_, path.c_str(), main);
  if (!win) {
    // Clears the error message that the failed lookup left as the interpreter's result.
    Tcl_ResetResult(interp_);
    return 0;
  }
  // Tk creates X windows lazily; before that there is no id to return.
  Tk_MakeWindowExist(win);
  return Tk_WindowId(win);
}

// ---- TimerSet / CommandSet ----

TimerId TimerSet::after(int ms, std::function<void()> fn) {
  // The id is known only once interp_.after() returns, so the lambda reads it from a shared
  // holder. That is filled in time, because timers fire from the event loop and not inside
  // after().
  auto id_holder = std::make_shared<TimerId>(0);
  const TimerId id = interp_.after(ms, [this, id_holder, fn = std::move(fn)] {
    // Forgotten before fn runs, so a cancel_all() from within fn no longer meets this id.
    std::erase(ids_, *id_holder);
    fn();
  });
  *id_holder = id;
  ids_.push_back(id);
  return id;
}

void TimerSet::cancel(TimerId id) {
  interp_.cancel(id);
  std::erase(ids_, id);
}

void TimerSet::cancel_all() {
  for (TimerId id : ids_) interp_.cancel(id);
  ids_.clear();
}

CommandSet::~CommandSet() {
  // The interpreter must outlive the set, which reaches it here to delete the commands.
  for (const auto& name : names_) interp_.delete_command(name);
}

std::string CommandSet::add(Callback fn) {
  names_.push_back(interp_.add_command(std::move(fn)));
  return names_.back();
}

std::string CommandSet::add(std::function<void()> fn) {
  // Adapts a function without parameters: the script's arguments are ignored and the command's
  // result is empty.
  return add(Callback([fn = std::move(fn)](const std::vector<std::string>&) {
    fn();
    return std::string();
  }));
}

}  // namespace qv::tk
