// In the web view's page process: offers the application's page tessarelWriteClipboard(bytes),
// which copies the bytes into a sealed memory file, sends it to the host and settles its promise
// with the host's reply (bridge/clipboard_text.hpp).
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

#include "bridge/clipboard_text.hpp"
#include "bridge/origin.hpp"
#include "config.hpp"

namespace {

using namespace tessarel::host;

// Set in webkit_web_extension_initialize before the signal is connected, so it is set by the time
// write_clipboard looks pages up by id.
WebKitWebExtension* the_extension = nullptr;

// The same rule as may_show in web_view.cpp: any address of the origin with the dev server,
// otherwise only the app's entry page.
bool is_the_page(const char* uri) {
    if (uri == nullptr) return false;
    if (config::uses_dev_server) return bridge::is_same_origin(uri, config::page_origin);
    return bridge::is_app_page(uri, config::page_origin, config::entry_path);
}

// The functions that settle one call's promise.
struct Settle {
    // Both are owned references, released in settle.
    JSCValue* resolve;
    JSCValue* reject;
};

// An empty failure means success, so resolve is called with no arguments; otherwise reject
// receives the message, which the JavaScript side wraps in an Error. The Settle is freed here, so
// each one must be settled exactly once.
void settle(Settle* settle, const std::string& failure) {
    JSCValue* result = failure.empty() ? jsc_value_function_call(settle->resolve, G_TYPE_NONE)
                                       : jsc_value_function_call(settle->reject, G_TYPE_STRING,
                                                                 failure.c_str(), G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
    g_object_unref(settle->resolve);
    g_object_unref(settle->reject);
    delete settle;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
    g_autoptr(GError) error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
    std::string failure;
    // A failed send or a missing reply rejects, with the GError message when there is one.
    if (reply == nullptr) {
        failure = std::string("The host did not answer the clipboard request: ") +
                  (error ? error->message : "no reply");
    } else {
        GVariant* parameters = webkit_user_message_get_parameters(reply);
        // The reply must be a tuple holding one string, and that string is itself the failure, so
        // an empty string from the host resolves the promise.
        if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
            failure = "The host's answer to the clipboard request is not understood.";
        } else {
            const char* message = nullptr;
            // "&s" borrows the string from the variant; it is copied into failure before the reply
            // is released.
            g_variant_get(parameters, "(&s)", &message);
            failure = message;
        }
        g_object_unref(reply);
    }
    settle(static_cast<Settle*>(data), failure);
}

// A sealed memory file holding `size` bytes from `data`, or -1 with errno set.
int sealed_copy(const void* data, std::size_t size) {
    // MFD_ALLOW_SEALING is required for the F_ADD_SEALS call below; MFD_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = memfd_create("tessarel-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    bool written = ftruncate(fd, static_cast<off_t>(size)) == 0;
    // mmap of zero length fails, so empty text skips the mapping and sends a zero-length file.
    if (written && size > 0) {
        void* map = mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0);
        written = map != MAP_FAILED;
        if (written) {
            std::memcpy(map, data, size);
            // Unmapped before sealing, because F_SEAL_WRITE fails with EBUSY while a shared
            // writable mapping exists.
            munmap(map, size);
        }
    }
    // The shrink, grow and write seals fix the size and the contents, and F_SEAL_SEAL stops the
    // seals from being removed, so the receiver sees bytes that cannot change.
    if (!written ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        // close may overwrite errno, so it is saved and restored for the caller's g_strerror.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// tessarelWriteClipboard(bytes): a promise settled by the host's reply, or rejected at once when
// the argument is not a Uint8Array or the page is no longer the application's.
JSCValue* write_clipboard(JSCValue* bytes, gpointer page_id) {
    JSCContext* context = jsc_value_get_context(bytes);
    // Builds a promise with its resolve and reject captured; reject wraps the message in an Error,
    // so the page always receives Error objects.
    g_autoptr(JSCValue) parts = jsc_context_evaluate(
        context,
        "(() => { const parts = {}; parts.promise = new Promise((resolve, reject) => {"
        " parts.resolve = resolve; parts.reject = (message) => reject(new Error(message)); });"
        " return parts; })()",
        -1);
    // Both getters return new references, which settle releases.
    auto* done = new Settle{jsc_value_object_get_property(parts, "resolve"),
                            jsc_value_object_get_property(parts, "reject")};
    JSCValue* promise = jsc_value_object_get_property(parts, "promise");

    // Only the page id is bound to the function, so the page is looked up again on each call; a
    // page that has gone or has navigated away is refused here.
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_UINT(page_id));
    if (page == nullptr || !is_the_page(webkit_web_page_get_uri(page))) {
        settle(done, "Only the application's page may set the clipboard.");
        return promise;
    }
    // Only a plain Uint8Array passes; other typed arrays, including Uint8ClampedArray, are
    // refused.
    if (!jsc_value_is_typed_array(bytes) ||
        jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8) {
        settle(done, "The clipboard takes the text's UTF-8 bytes in a Uint8Array.");
        return promise;
    }
    gsize size = 0;
    const void* data = jsc_value_typed_array_get_data(bytes, &size);
    // The bytes are copied out now, so the page changing the array afterwards does not change what
    // the host reads.
    const int fd = sealed_copy(data, size);
    if (fd < 0) {
        settle(done, std::string("The clipboard text could not be handed to the host: ") +
                         g_strerror(errno));
        return promise;
    }
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    const std::string name(bridge::clipboard_message);
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
        name.c_str(), g_variant_new("(t)", static_cast<guint64>(size)), fds);
    // done becomes on_reply's user data; on_reply settles it and frees it.
    webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, done);
    return promise;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    // Only the main frame showing the app page gets the function; other frames and addresses get
    // nothing.
    if (!webkit_frame_is_main_frame(frame) || !is_the_page(webkit_frame_get_uri(frame))) return;
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    const std::string name(bridge::clipboard_function);
    // The function takes one value and returns one; the page id travels as its user data.
    g_autoptr(JSCValue) function =
        jsc_value_new_function(context, name.c_str(), G_CALLBACK(write_clipboard),
                               GUINT_TO_POINTER(static_cast<guint>(webkit_web_page_get_id(page))),
                               nullptr, JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE);
    g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
    // Set on the global object each time the window object is cleared, that is, for each new
    // document in the main frame.
    jsc_value_object_set_property(global, name.c_str(), function);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    the_extension = extension;
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
