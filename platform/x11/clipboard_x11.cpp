// The clipboard image as an X selection owner: its own connection and thread, an unmapped window that owns
// CLIPBOARD, and the conversions TARGETS, TIMESTAMP and image/png, large images in INCR chunks.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/clipboard.h"

namespace qv::platform {
namespace {

constexpr size_t kIncrThreshold = 256 * 1024;  // larger images go in chunks, as every reader supports
constexpr size_t kChunk = 64 * 1024;

// A requestor may vanish mid-transfer; errors on the clipboard's own connection are ignored, all others go to the
// handler that was installed before (Tk's, or the window system's traps).
std::mutex g_displays_mutex;
std::set<Display*> g_displays;
XErrorHandler g_previous_handler = nullptr;

int clipboard_error_handler(Display* display, XErrorEvent* error) {
  bool ours;
  {
    std::lock_guard lock(g_displays_mutex);
    ours = g_displays.count(display) != 0;
  }
  if (ours) return 0;
  return g_previous_handler ? g_previous_handler(display, error) : 0;
}

void register_display(Display* display, bool add) {
  static std::once_flag installed;
  std::call_once(installed, [] { g_previous_handler = XSetErrorHandler(&clipboard_error_handler); });
  std::lock_guard lock(g_displays_mutex);
  if (add)
    g_displays.insert(display);
  else
    g_displays.erase(display);
}

class ClipboardX11 : public Clipboard {
 public:
  ~ClipboardX11() override {
    if (!_thread.joinable()) return;
    _stop = true;
    _wake();
    _thread.join();
    ::close(_pipe[0]);
    ::close(_pipe[1]);
  }

  bool set_image_png(std::string png, std::string* error) override {
    std::lock_guard call(_call_mutex);
    if (!_start(error)) return false;
    std::promise<std::string> reply;
    auto answer = reply.get_future();
    {
      std::lock_guard lock(_mutex);
      _request.emplace(std::move(png), std::move(reply));
    }
    _wake();
    *error = answer.get();
    return error->empty();
  }

 private:
  struct Transfer {
    std::shared_ptr<const std::string> data;
    size_t offset = 0;
  };

  bool _start(std::string* error) {
    if (_thread.joinable()) return true;
    XInitThreads();
    _display = XOpenDisplay(nullptr);
    if (!_display) {
      *error = "no X display";
      return false;
    }
    if (::pipe(_pipe) != 0) {
      XCloseDisplay(_display);
      *error = "no pipe";
      return false;
    }
    register_display(_display, true);
    _window = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(_display, _window, PropertyChangeMask);
    _clipboard = XInternAtom(_display, "CLIPBOARD", False);
    _targets = XInternAtom(_display, "TARGETS", False);
    _timestamp = XInternAtom(_display, "TIMESTAMP", False);
    _png = XInternAtom(_display, "image/png", False);
    _incr = XInternAtom(_display, "INCR", False);
    _stamp_property = XInternAtom(_display, "QV_CLIPBOARD_TIME", False);
    XFlush(_display);
    _thread = std::thread([this] { _run(); });
    return true;
  }

  void _wake() {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(_pipe[1], &byte, 1);
  }

  void _run() {
    while (!_stop) {
      while (XPending(_display)) {
        XEvent event;
        XNextEvent(_display, &event);
        _handle(event);
      }
      pollfd fds[2] = {{ConnectionNumber(_display), POLLIN, 0}, {_pipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        char buffer[64];
        [[maybe_unused]] const auto n = ::read(_pipe[0], buffer, sizeof buffer);
        _take_request();
      }
    }
    if (_offered && XGetSelectionOwner(_display, _clipboard) == _window)
      XSetSelectionOwner(_display, _clipboard, None, _owned_since);
    XDestroyWindow(_display, _window);
    XSync(_display, False);
    register_display(_display, false);
    XCloseDisplay(_display);
  }

  void _take_request() {
    std::optional<std::pair<std::string, std::promise<std::string>>> request;
    {
      std::lock_guard lock(_mutex);
      request.swap(_request);
    }
    if (!request) return;
    // ICCCM wants a real server time for ownership: a zero-length append yields one in its PropertyNotify.
    XChangeProperty(_display, _window, _stamp_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(_display, &event, &ClipboardX11::_is_stamp, reinterpret_cast<XPointer>(this));
    _owned_since = event.xproperty.time;
    _offered = std::make_shared<const std::string>(std::move(request->first));
    XSetSelectionOwner(_display, _clipboard, _window, _owned_since);
    const bool owner = XGetSelectionOwner(_display, _clipboard) == _window;
    if (!owner) _offered.reset();
    request->second.set_value(owner ? "" : "clipboard not taken");
  }

  static Bool _is_stamp(Display*, XEvent* event, XPointer self_ptr) {
    auto* self = reinterpret_cast<ClipboardX11*>(self_ptr);
    return event->type == PropertyNotify && event->xproperty.window == self->_window &&
           event->xproperty.atom == self->_stamp_property;
  }

  void _handle(const XEvent& event) {
    if (event.type == SelectionClear && event.xselectionclear.selection == _clipboard) {
      _offered.reset();
    } else if (event.type == SelectionRequest) {
      _answer(event.xselectionrequest);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      _continue_transfer(event.xproperty.window, event.xproperty.atom);
    }
  }

  void _answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    const Atom property = request.property == None ? request.target : request.property;
    reply.property = _convert(request.requestor, request.target, property) ? property : None;
    XSendEvent(_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(_display);
  }

  bool _convert(Window requestor, Atom target, Atom property) {
    if (!_offered) return false;
    if (target == _targets) {
      const Atom targets[] = {_targets, _timestamp, _png};
      XChangeProperty(_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 3);
      return true;
    }
    if (target == _timestamp) {
      const long time = static_cast<long>(_owned_since);
      XChangeProperty(_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&time), 1);
      return true;
    }
    if (target != _png) return false;
    if (_offered->size() <= kIncrThreshold) {
      XChangeProperty(_display, requestor, property, _png, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(_offered->data()), static_cast<int>(_offered->size()));
      return true;
    }
    XSelectInput(_display, requestor, PropertyChangeMask);
    const long size = static_cast<long>(_offered->size());
    XChangeProperty(_display, requestor, property, _incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    _transfers[{requestor, property}] = Transfer{_offered, 0};
    return true;
  }

  // The reader deleted the property: it wants the next chunk; an empty chunk ends the transfer.
  void _continue_transfer(Window requestor, Atom property) {
    auto found = _transfers.find({requestor, property});
    if (found == _transfers.end()) return;
    Transfer& t = found->second;
    const size_t n = std::min(kChunk, t.data->size() - t.offset);
    XChangeProperty(_display, requestor, property, _png, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data->data() + t.offset), static_cast<int>(n));
    t.offset += n;
    if (n == 0) {
      XSelectInput(_display, requestor, NoEventMask);
      _transfers.erase(found);
    }
    XFlush(_display);
  }

  std::mutex _call_mutex;
  std::mutex _mutex;
  std::optional<std::pair<std::string, std::promise<std::string>>> _request;
  std::atomic<bool> _stop{false};
  std::thread _thread;
  int _pipe[2] = {-1, -1};
  Display* _display = nullptr;
  Window _window = 0;
  Atom _clipboard = 0, _targets = 0, _timestamp = 0, _png = 0, _incr = 0, _stamp_property = 0;
  Time _owned_since = CurrentTime;
  std::shared_ptr<const std::string> _offered;
  std::map<std::pair<Window, Atom>, Transfer> _transfers;
};

}  // namespace

std::unique_ptr<Clipboard> make_clipboard() { return std::make_unique<ClipboardX11>(); }

}  // namespace qv::platform
