/*
 * Serves and makes the Launch D-Bus call that carries a later launch's folder to the running
 * instance. The running side registers an object beside the application's name, decodes each call
 * into an optional folder and gives it to the handler together with a callback that replies to
 * that call. The launching side sends the folder as raw bytes plus a presence flag and blocks for
 * the boolean reply. wait_until_ended turns a private main context until the name has no owner or
 * a timer fires.
 */
#include "gtk/launch_handover.hpp"

#include <string_view>

namespace tessarel::host::gtk {
namespace {

// Must match the interface name in kIntrospection, since hand_over calls the method by this name.
constexpr std::string_view kInterface = "com.tessarel.desktop.Launch";
constexpr const char* kIntrospection = R"(<node>
  <interface name="com.tessarel.desktop.Launch">
    <method name="Launch">
      <arg type="ay" name="folder" direction="in"/>
      <arg type="b" name="hasFolder" direction="in"/>
      <arg type="b" name="served" direction="out"/>
    </method>
  </interface>
</node>)";

// The object beside the application's own: "/com/tessarel/desktop/Launch" for its identifier.
std::string object_path(const std::string& application_id) {
    // For example "com.tessarel.desktop" becomes "/com/tessarel/desktop/Launch"; '-' becomes '_'
    // because D-Bus object path elements allow only letters, digits and underscores.
    std::string path = "/" + application_id;
    for (char& c : path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path + "/Launch";
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    g_autoptr(GVariant) bytes = nullptr;
    gboolean has_folder = FALSE;
    // "@ay" keeps the folder as a byte-array variant, so it is read by length with no terminating
    // NUL; the flag is needed because an empty array alone cannot tell an empty folder from none.
    g_variant_get(parameters, "(@ayb)", &bytes, &has_folder);
    std::optional<std::string> folder;
    if (has_folder) {
        gsize size = 0;
        // Element size 1 makes size a byte count, and the string takes exactly that many bytes.
        const auto* text = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
        folder.emplace(text, size);
    }
    // The invocation is answered exactly once, now or later; the answer owns the reference.
    g_object_ref(invocation);
    (*static_cast<LaunchHandler*>(data))(std::move(folder), [invocation](bool served) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", served));
        g_object_unref(invocation);
    });
}

}  // namespace

guint serve_launches(GDBusConnection* bus, const std::string& application_id,
                     LaunchHandler* handler) {
    if (bus == nullptr) return 0;
    // Function-local statics: the XML is parsed on the first call only, and the info and vtable
    // outlive every registration that points at them.
    static GDBusInterfaceInfo* const info = [] {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        return g_dbus_interface_info_ref(node->interfaces[0]);  // kept for the process's life
    }();
    // Only method calls are handled; there are no property getters or setters.
    static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
    // The handler is stored as a pointer, so it must outlive the registration; a failed
    // registration also returns 0.
    return g_dbus_connection_register_object(bus, object_path(application_id).c_str(), info,
                                             &vtable, handler, nullptr, nullptr);
}

HandOver hand_over(GDBusConnection* bus, const std::string& application_id,
                   const std::optional<std::string>& folder) {
    // With no folder an empty array is sent, and the flag carries the absence.
    const std::string bytes = folder.value_or("");
    // The bytes are copied into a floating variant that the "(@ayb)" tuple takes over, so the
    // local string may go.
    GVariant* folder_bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
    g_autoptr(GError) error = nullptr;
    // No time limit: the running instance answers once its page has taken the folder, or at
    // the latest when its window closes; a process that ends unanswered fails the call.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, application_id.c_str(), object_path(application_id).c_str(),
        std::string(kInterface).c_str(), "Launch",
        g_variant_new("(@ayb)", folder_bytes, folder.has_value()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, nullptr, &error);
    gboolean served = FALSE;
    // Any error (no owner, an owner that ends, a reply of the wrong type) leaves reply null, so it
    // counts as not_served; the error text is not used.
    if (reply != nullptr) g_variant_get(reply, "(b)", &served);
    return served ? HandOver::served : HandOver::not_served;
}

bool wait_until_ended(GDBusConnection* bus, const std::string& application_id,
                      std::chrono::milliseconds limit) {
    // A private context made thread-default, so the name watch and the timer dispatch only in this
    // loop, not on the application's main loop.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    struct Wait {
        bool ended = false;
        bool timed_out = false;
    } wait;
    // Only the vanished callback is given; it fires when the name loses its owner, or at once if
    // nothing owns it.
    const guint watch = g_bus_watch_name_on_connection(
        bus, application_id.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<Wait*>(data)->ended = true;
        },
        &wait, nullptr);
    // The limit is truncated to whole milliseconds as a guint.
    GSource* timer = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        timer,
        [](gpointer data) {
            static_cast<Wait*>(data)->timed_out = true;
            return G_SOURCE_REMOVE;
        },
        &wait, nullptr);
    g_source_attach(timer, context);
    while (!wait.ended && !wait.timed_out) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_bus_unwatch_name(watch);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    // If both flags were set in the same iteration, the name's end still counts.
    return wait.ended;
}

}  // namespace tessarel::host::gtk
