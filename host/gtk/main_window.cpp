#include "gtk/main_window.hpp"

#include <array>
#include <optional>
#include <string>

#include "config.hpp"

namespace tessarel::host::gtk {
namespace {

constexpr auto& settings = config::main_window;
// How close to the edge of the frameless window a press resizes it, in logical pixels.
constexpr double resize_border = 5;

GdkRGBA to_gdk(const config::Rgba& color) {
    return {color.red, color.green, color.blue, color.alpha};
}

// Transparent pixels come out black without a compositor: then paint the page's own colour. Until
// the page has loaded, the window and the view paint that dark base even with a compositor, so the
// first frames show neither the theme's light window colour nor the desktop behind an empty page.
GdkRGBA background_of(const MainWindow& main) {
    GtkWidget* window = GTK_WIDGET(main.window);
    const bool has_alpha = gdk_visual_get_depth(gtk_widget_get_visual(window)) == 32 &&
                           gdk_screen_is_composited(gtk_widget_get_screen(window));
    return has_alpha && main.page_loaded ? GdkRGBA{0, 0, 0, 0}
                                         : to_gdk(config::opaque_fallback_background);
}

void apply_background(MainWindow& main) {
    const GdkRGBA color = background_of(main);
    webkit_web_view_set_background_color(main.view, &color);
    // The X server fills a newly mapped or exposed window with its own background before GTK's
    // first draw: give it the same colour, or the first frame is black. (GTK 3 has no newer call.)
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(main.window))) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_set_background_rgba(surface, &color);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gtk_widget_queue_draw(GTK_WIDGET(main.window));
}

// The window paints its own background (it is app-paintable), beneath the view.
gboolean on_window_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    const GdkRGBA color = background_of(*static_cast<MainWindow*>(data));
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    gdk_cairo_set_source_rgba(cr, &color);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
}

void on_window_realize(GtkWidget*, gpointer data) {
    apply_background(*static_cast<MainWindow*>(data));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (event != WEBKIT_LOAD_FINISHED || main->page_loaded) return;
    main->page_loaded = true;
    apply_background(*main);
}

void use_transparent_visual(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual == nullptr || !gdk_screen_is_composited(screen)) return;
    gtk_widget_set_visual(window, visual);
}

// Which edge or corner of the window a point of the view lies on, if any.
std::optional<GdkWindowEdge> edge_at(GtkWidget* view, double x, double y) {
    const double width = gtk_widget_get_allocated_width(view);
    const double height = gtk_widget_get_allocated_height(view);
    const int column = x < resize_border ? 0 : x >= width - resize_border ? 2 : 1;
    const int row = y < resize_border ? 0 : y >= height - resize_border ? 2 : 1;
    constexpr std::array<std::array<std::optional<GdkWindowEdge>, 3>, 3> edges{{
        {GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH, GDK_WINDOW_EDGE_NORTH_EAST},
        {GDK_WINDOW_EDGE_WEST, std::nullopt, GDK_WINDOW_EDGE_EAST},
        {GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH, GDK_WINDOW_EDGE_SOUTH_EAST},
    }};
    return edges[row][column];
}

const char* cursor_name(GdkWindowEdge edge) {
    constexpr std::array<const char*, 8> names{
        "nw-resize", "n-resize",  "ne-resize", "w-resize",
        "e-resize",  "sw-resize", "s-resize",  "se-resize",
    };
    return names[static_cast<std::size_t>(edge)];
}

bool can_resize(GtkWindow* window) {
    const auto state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
    return gtk_window_get_resizable(window) &&
           (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                     GDK_WINDOW_STATE_TILED)) == 0;
}

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    const auto edge = can_resize(main->window) ? edge_at(view, event->x, event->y) : std::nullopt;
    if (edge) {
        g_autoptr(GdkCursor) cursor =
            gdk_cursor_new_from_name(gtk_widget_get_display(view), cursor_name(*edge));
        gdk_window_set_cursor(event->window, cursor);
        main->resize_cursor = true;
    } else if (main->resize_cursor) {
        gdk_window_set_cursor(event->window, nullptr);  // the page's own cursor comes back
        main->resize_cursor = false;
    }
    return FALSE;
}

gboolean on_button_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (const auto edge =
            can_resize(main->window) ? edge_at(view, event->x, event->y) : std::nullopt) {
        gtk_window_begin_resize_drag(main->window, *edge, static_cast<int>(event->button),
                                     static_cast<int>(event->x_root),
                                     static_cast<int>(event->y_root), event->time);
        return TRUE;
    }
    main->last_press = {true, event->x_root, event->y_root, event->time};
    return FALSE;  // the page sees the press too
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == GDK_BUTTON_PRIMARY)
        static_cast<MainWindow*>(data)->last_press.valid = false;
    return FALSE;
}

void on_composited_changed(GdkScreen*, gpointer data) {
    auto& main = *static_cast<MainWindow*>(data);
    if (main.view != nullptr) apply_background(main);
}

// The view goes with the closed window while the page's last messages, a watch's events and the
// screen's signals may still come in: whoever uses the view afterwards finds it null.
void on_view_destroyed(GtkWidget*, gpointer data) {
    static_cast<MainWindow*>(data)->view = nullptr;
}

}  // namespace

void build_main_window(MainWindow& main, WebKitWebView* view) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    main.window = GTK_WINDOW(window);
    main.view = view;

    const std::string title(settings.title);
    const std::string role(settings.label);
    gtk_window_set_title(main.window, title.c_str());
    gtk_window_set_role(main.window, role.c_str());
    gtk_window_set_default_size(main.window, settings.size.width, settings.size.height);
    GdkGeometry hints{};
    hints.min_width = settings.min_size.width;
    hints.min_height = settings.min_size.height;
    gtk_window_set_geometry_hints(main.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(main.window, settings.resizable);
    gtk_window_set_decorated(main.window, settings.decorated);
    gtk_window_set_skip_taskbar_hint(main.window, settings.skip_taskbar);
    gtk_window_set_focus_on_map(main.window, settings.focused);
    if (settings.transparent) use_transparent_visual(window);
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(on_window_draw), &main);
    g_signal_connect(window, "realize", G_CALLBACK(on_window_realize), &main);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &main);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), &main);
    apply_background(main);
    g_signal_connect(gtk_widget_get_screen(window), "composited-changed",
                     G_CALLBACK(on_composited_changed), &main);

    gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), &main);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &main);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), &main);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    if (settings.focused) gtk_window_present(main.window);
}

}  // namespace tessarel::host::gtk
