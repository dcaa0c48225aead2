#include "gtk/zoom_keys.hpp"

#include <optional>
#include <string>

#include "gtk/page_zoom.hpp"

namespace tessarel::host::gtk {
namespace {

struct ZoomKeys {
    WebKitWebView* view;
    std::filesystem::path file;
};

// The step a key asks for. Shift is allowed where a layout needs it to type "+" or "=".
std::optional<ZoomStep> step_of(const GdkEventKey& event) {
    const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
    if ((modifiers & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return std::nullopt;
    switch (event.keyval) {
        case GDK_KEY_equal:
        case GDK_KEY_plus:
        case GDK_KEY_KP_Add:
            return ZoomStep::in;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract:
            return ZoomStep::out;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
        case GDK_KEY_KP_Insert:
            return modifiers == GDK_CONTROL_MASK ? std::optional(ZoomStep::reset) : std::nullopt;
        default:
            return std::nullopt;
    }
}

// The window sees the key before the page does, so the zoom works wherever the focus is.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    const auto step = step_of(*event);
    if (!step) return FALSE;
    auto& keys = *static_cast<ZoomKeys*>(data);
    const double level = next_zoom(webkit_web_view_get_zoom_level(keys.view), *step);
    webkit_web_view_set_zoom_level(keys.view, level);
    write_zoom(keys.file, level);
    return TRUE;
}

}  // namespace

void follow_zoom_keys(MainWindow& main, const std::filesystem::path& file) {
    webkit_web_view_set_zoom_level(main.view, read_zoom(file));
    auto* keys = new ZoomKeys{main.view, file};
    g_signal_connect_data(
        main.window, "key-press-event", G_CALLBACK(on_key_press), keys,
        [](gpointer data, GClosure*) { delete static_cast<ZoomKeys*>(data); }, GConnectFlags{});
}

}  // namespace tessarel::host::gtk
