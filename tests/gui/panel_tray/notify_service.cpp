/*
 * Runs a GLib main loop on a thread of its own, so bus calls are answered while the test thread is
 * busy with Tk. The constructor starts run() and waits until on_name() has reported whether the
 * bus name was won. Calls then pass through method_call() to on_call(), which stores notes under
 * mutex_ for notes() to copy out. The destructor stops the loop and joins the thread.
 */
#include "notify_service.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>

namespace qv::test {
namespace {

// GDBus checks incoming calls against these signatures before on_call() sees them, so the argument
// types here must agree with the format strings there.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// Shared by all instances; each waiter tests its own settled_, so a wake-up meant for another does
// no harm.
std::condition_variable g_settled;

void method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<NotifyService*>(self)->on_call(method, parameters, invocation);
}

}  // namespace

// A failure settles the wait as well as a success. After five seconds without either, construction
// ends anyway and ok() stays false.
NotifyService::NotifyService(bool accept) : accept_(accept) {
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(mutex_);
  g_settled.wait_for(lock, std::chrono::seconds(5), [this] { return settled_; });
}

NotifyService::~NotifyService() {
  // While run() is iterating the context, this queues the quit onto that thread. The lambda
  // captures nothing because GLib takes a plain function pointer, so the loop travels as its data.
  if (loop_) g_main_context_invoke(context_, [](gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop_);
  if (thread_.joinable()) thread_.join();
}

void NotifyService::run() {
  context_ = g_main_context_new();
  // GDBus delivers calls and name callbacks to the context that is the thread default at
  // registration, so this must come before both registrations below.
  g_main_context_push_thread_default(context_);
  loop_ = g_main_loop_new(context_, FALSE);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  guint object = 0, name = 0;
  if (bus && node) {
    static const GDBusInterfaceVTable vtable = {method_call, nullptr, nullptr, {}};
    object = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                               &vtable, this, nullptr, nullptr);
    // The object is registered first, so a client that sees the name already finds something
    // behind it. The second callback also runs when the name can't be had.
    name = g_bus_own_name_on_connection(
        bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<NotifyService*>(self)->on_name(true); },
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<NotifyService*>(self)->on_name(false); },
        this, nullptr);
  } else {
    on_name(false);
  }
  g_main_loop_run(loop_);
  if (name) g_bus_unown_name(name);
  if (object) g_dbus_connection_unregister_object(bus, object);
  if (node) g_dbus_node_info_unref(node);
  if (bus) {
    // Sends replies still queued before this reference to the connection is dropped.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

void NotifyService::on_name(bool owned) {
  std::lock_guard lock(mutex_);
  owned_ = owned;
  settled_ = true;
  g_settled.notify_all();
}

void NotifyService::on_call(const char* method, void* parameters, void* call) {
  auto* invocation = static_cast<GDBusMethodInvocation*>(call);
  const std::string m = method;
  if (m == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "test", "1.0", "1.2"));
  } else if (m == "GetCapabilities") {
    const gchar* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (m == "Notify" && accept_) {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    // "&s" lends pointers into the parameters, valid only during the call; Note's strings copy
    // them. Null targets skip the actions, hints and timeout.
    g_variant_get(static_cast<GVariant*>(parameters), "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary,
                  &body, nullptr, nullptr, nullptr);
    guint32 id = 0;
    {
      std::lock_guard lock(mutex_);
      notes_.push_back({app, summary, body});
      // Ids count from 1, so the third note gets 3. A replacing note is appended too and gets a
      // new id.
      id = static_cast<guint32>(notes_.size());
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (m == "Notify") {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
  } else {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

std::vector<NotifyService::Note> NotifyService::notes() {
  std::lock_guard lock(mutex_);
  return notes_;
}

}  // namespace qv::test
