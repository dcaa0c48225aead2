#include "gtk/desktop_fit.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "config.hpp"

namespace tessarel::host::gtk {
namespace {

void on_page_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    const std::string fallback(config::main_window.title);
    gtk_window_set_title(GTK_WINDOW(window),
                         title != nullptr && *title != '\0' ? title : fallback.c_str());
}

// A run from the build tree finds the icons beside the executable; an installed one in the
// system's hicolor theme.
void add_build_tree_icons() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const auto icons = executable.parent_path() / "icons";
    if (std::filesystem::is_directory(icons, error)) {
        gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
    }
}

// The icon (rendered from its SVG at every size the desktop asks for) and the theme's dark
// variant (which parses the theme again and restyles every widget) cost the main thread tens of
// milliseconds while the web view's processes start; neither is seen before the page shows.
void dress_window(GtkWindow* window) {
    add_build_tree_icons();
    const std::string icon(config::identifier);
    gtk_window_set_default_icon_name(icon.c_str());
    gtk_window_set_icon_name(window, icon.c_str());
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed),
                                         window);
    dress_window(GTK_WINDOW(window));
}

}  // namespace

void fit_desktop(MainWindow& main) {
    // Dressed once the page has first loaded (or failed to), so that none of it delays the start.
    g_signal_connect_object(main.view, "load-changed", G_CALLBACK(on_load_changed), main.window,
                            GConnectFlags{});
    g_signal_connect_object(main.view, "notify::title", G_CALLBACK(on_page_title), main.window,
                            GConnectFlags{});
}

}  // namespace tessarel::host::gtk
