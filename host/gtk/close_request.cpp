#include "gtk/close_request.hpp"

#include <string_view>

#include "bridge/origin.hpp"
#include "config.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tessarel::host::gtk {
namespace {

// The page's side of the question, run in the page. Anything but the exact answers below counts
// as "close": a page that has not loaded, has crashed or has no say cannot keep the window open.
constexpr std::string_view ask_page_script = R"(
const page = globalThis.tessarelPage;
if (page === undefined || page === null || typeof page.closeRequested !== "function") return "close";
const answer = page.closeRequested();
return answer === "asking" ? "asking" : "close";
)";

void close_now(MainWindow& main) {
    main.close_allowed = true;
    gtk_window_close(main.window);
}

void on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
    auto& main = *static_cast<MainWindow*>(data);
    main.close_asked = false;
    g_autoptr(GError) error = nullptr;
    auto value = adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                             result, &error));
    bool asking = false;
    if (value != nullptr && jsc_value_is_string(value.get())) {
        g_autofree gchar* answer = jsc_value_to_string(value.get());
        asking = std::string_view(answer) == "asking";
    }
    if (!asking) close_now(main);
}

bool shows_app_page(const MainWindow& main) {
    if (main.view == nullptr) return false;
    const char* uri = webkit_web_view_get_uri(main.view);
    return uri != nullptr && bridge::is_same_origin(uri, config::page_origin);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& main = *static_cast<MainWindow*>(data);
    if (main.close_allowed) return FALSE;
    if (main.close_asked) return TRUE;  // the page is being asked already
    if (!shows_app_page(main)) return FALSE;
    main.close_asked = true;
    webkit_web_view_call_async_javascript_function(
        main.view, ask_page_script.data(), static_cast<gssize>(ask_page_script.size()), nullptr,
        nullptr, nullptr, nullptr, on_page_answer, &main);
    return TRUE;
}

// Ctrl+Q and Ctrl+W close the window like the window manager's close, question included; the
// window sees the key before the page does.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (modifiers != GDK_CONTROL_MASK || (key != GDK_KEY_q && key != GDK_KEY_w)) return FALSE;
    gtk_window_close(static_cast<MainWindow*>(data)->window);
    return TRUE;
}

}  // namespace

void guard_window_close(MainWindow& main) {
    g_signal_connect(main.window, "delete-event", G_CALLBACK(on_delete), &main);
    g_signal_connect(main.window, "key-press-event", G_CALLBACK(on_key_press), &main);
}

void allow_close(MainWindow& main) {
    main.close_allowed = true;
}

}  // namespace tessarel::host::gtk
