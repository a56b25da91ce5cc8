/*
 * Fetches the clipboard over an X connection of its own, so the request goes through the server
 * even if the owner is this process. read_clipboard asks for the conversion, wait_event alternates
 * between reading events and running the caller's pump, and take_property collects and deletes the
 * answer. One deadline covers the whole exchange, chunks included.
 */
#include "clipboard_reader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace qv::test {
namespace {

struct Reader {
  Display* d = XOpenDisplay(nullptr);
  Window w = 0;
  Reader() {
    if (d) w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    if (d) XSelectInput(d, w, PropertyChangeMask);
  }
  ~Reader() {
    if (!d) return;
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }
};

bool wait_event(Reader& r, int type, XEvent* out, const std::function<void()>& pump,
                std::chrono::steady_clock::time_point end) {
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(r.d)) {
      XNextEvent(r.d, out);
      // Deleting a property raises PropertyNotify too, so only new values count; otherwise the
      // reader would wake on its own deletions.
      if (out->type == type && (type != PropertyNotify || out->xproperty.state == PropertyNewValue)) return true;
    }
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Reads and deletes the property; its type and bytes (32-bit items as longs, as Xlib hands them over).
std::string take_property(Reader& r, Atom property, Atom* type) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(r.d, r.w, property, 0, 1 << 24, True, AnyPropertyType, type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Xlib stores 32-bit items as longs, so with 8-byte longs three atoms take 24 bytes.
    const size_t unit = format == 32 ? sizeof(long) : format / 8;
    out.assign(reinterpret_cast<const char*>(data), count * unit);
  }
  if (data) XFree(data);
  return out;
}

}  // namespace

std::optional<std::string> read_clipboard(const std::string& target, const std::function<void()>& pump,
                                          int timeout_ms) {
  Reader r;
  if (!r.d) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const Atom clipboard = XInternAtom(r.d, "CLIPBOARD", False), property = XInternAtom(r.d, "QV_TEST_CLIP", False);
  const Atom incr = XInternAtom(r.d, "INCR", False);
  XConvertSelection(r.d, clipboard, XInternAtom(r.d, target.c_str(), False), property, r.w, CurrentTime);
  XFlush(r.d);
  XEvent event;
  // A property of None is the owner's refusal to convert to this target.
  if (!wait_event(r, SelectionNotify, &event, pump, end) || event.xselection.property == None) return std::nullopt;
  Atom type = None;
  std::string data = take_property(r, property, &type);
  XFlush(r.d);
  if (type == XA_ATOM) {
    std::string names;
    for (size_t i = 0; i + sizeof(long) <= data.size(); i += sizeof(long)) {
      char* name = XGetAtomName(r.d, static_cast<Atom>(*reinterpret_cast<const long*>(data.data() + i)));
      names += (names.empty() ? "" : " ") + std::string(name ? name : "");
      if (name) XFree(name);
    }
    return names;
  }
  if (type != incr) return data;
  // INCR: the property was deleted above, which asks for the first chunk; an empty chunk ends the transfer.
  std::string whole;
  // The notice of the INCR announcement itself was dropped while waiting for SelectionNotify. Left
  // in the queue, it could be taken for an empty, final chunk.
  while (wait_event(r, PropertyNotify, &event, pump, end)) {
    if (event.xproperty.atom != property) continue;
    const std::string chunk = take_property(r, property, &type);
    XFlush(r.d);
    if (chunk.empty()) return whole;
    whole += chunk;
  }
  return std::nullopt;
}

}  // namespace qv::test
