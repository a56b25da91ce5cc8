/*
 * Runs a small tray host on its own X connection and its own thread. The constructor creates the
 * window, takes the selection, announces it and only then starts the thread, which polls for
 * events and passes them to the handler. The handler docks icons and joins balloon text that
 * arrives in pieces. Finished results are shared with the test thread under one mutex and handed
 * out as copies. The destructor stops and joins the thread before it closes the connection that
 * the thread uses.
 */
#include "tray_host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>

namespace qv::test {
namespace {

constexpr long kRequestDock = 0, kBeginMessage = 1;
constexpr long kEmbeddedNotify = 0;

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

}  // namespace

TrayHost::TrayHost(int x, int y, int width, int height, bool balloons) : take_balloons_(balloons) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  display_ = d;
  const Window root = DefaultRootWindow(d);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  window_ = XCreateWindow(d, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  // Docked icons become children of this window, so this mask is what brings the DestroyNotify
  // that takes a vanished icon off the list.
  XSelectInput(d, window_, SubstructureNotifyMask);
  XMapRaised(d, window_);
  const Atom selection = atom(d, "_NET_SYSTEM_TRAY_S0");
  XSetSelectionOwner(d, selection, window_, CurrentTime);
  // XSetSelectionOwner returns no useful result, so ownership is read back. Without a display the
  // constructor returned earlier and the flag stays false.
  ok_ = XGetSelectionOwner(d, selection) == window_;
  // Icons created before the host learn of it from this announcement.
  XClientMessageEvent announce{};
  announce.type = ClientMessage;
  announce.window = root;
  announce.message_type = atom(d, "MANAGER");
  announce.format = 32;
  announce.data.l[0] = CurrentTime;
  announce.data.l[1] = static_cast<long>(selection);
  announce.data.l[2] = static_cast<long>(window_);
  XSendEvent(d, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
  XSync(d, False);
  // Started last, so the setup calls above and the event loop do not use the connection at the
  // same time.
  thread_ = std::thread([this] { run(); });
}

TrayHost::~TrayHost() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void TrayHost::run() {
  auto* d = static_cast<Display*>(display_);
  while (!stop_) {
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      handle(&event);
    }
    // Polling lets the loop notice the stop flag within about 5 ms. A blocking XNextEvent would
    // hold up the join in the destructor until another event came.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TrayHost::handle(void* e) {
  auto* d = static_cast<Display*>(display_);
  const XEvent& event = *static_cast<XEvent*>(e);
  std::lock_guard lock(mutex_);
  if (event.type == DestroyNotify) {
    std::erase(icons_, event.xdestroywindow.window);
    return;
  }
  if (event.type != ClientMessage) return;
  const XClientMessageEvent& m = event.xclient;
  if (m.message_type == atom(d, "_NET_SYSTEM_TRAY_OPCODE") && m.data.l[1] == kRequestDock) {
    const Window icon = static_cast<Window>(m.data.l[2]);
    const int slot = static_cast<int>(icons_.size());
    // Slots are 32 pixels wide: with two icons already listed, the next one goes to x = 64.
    XReparentWindow(d, icon, window_, 32 * slot, 0);
    XMapRaised(d, icon);
    XClientMessageEvent notify{};
    notify.type = ClientMessage;
    notify.window = icon;
    notify.message_type = atom(d, "_XEMBED");
    notify.format = 32;
    notify.data.l[0] = CurrentTime;
    notify.data.l[1] = kEmbeddedNotify;
    notify.data.l[3] = static_cast<long>(window_);
    XSendEvent(d, icon, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
    XSync(d, False);
    // Listed after the XSync and still under the lock, so a test that sees the icon here finds it
    // already reparented.
    icons_.push_back(icon);
  } else if (m.message_type == atom(d, "_NET_SYSTEM_TRAY_OPCODE") && m.data.l[1] == kBeginMessage &&
             take_balloons_) {
    // Only the announced length is known at this point; the text starts empty. When balloons are
    // refused no entry is made, so the data messages that follow match nothing and are dropped.
    pending_.push_back({m.window, m.data.l[3], {}});
  } else if (m.message_type == atom(d, "_NET_SYSTEM_TRAY_MESSAGE_DATA")) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Balloon& b) { return b.icon == m.window; });
    if (it == pending_.end()) return;
    it->text.append(m.data.b, 20);
    // Pieces are appended as full 20-byte blocks, so the last one can carry padding. A 45-byte
    // text completes at 60 bytes and is then cut back to 45.
    if (static_cast<long>(it->text.size()) < it->length) return;
    balloons_.push_back(it->text.substr(0, static_cast<size_t>(it->length)));
    pending_.erase(it);
  }
}

std::vector<unsigned long> TrayHost::icons() {
  std::lock_guard lock(mutex_);
  return icons_;
}

std::vector<std::string> TrayHost::balloons() {
  std::lock_guard lock(mutex_);
  return balloons_;
}

}  // namespace qv::test
