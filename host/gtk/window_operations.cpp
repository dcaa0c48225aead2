/*
 * Maps each WindowOperation to a function on MainWindow, runs it and turns the result into JSON
 * text. The operations table is indexed by the enum value, and a static_assert that uses
 * lists_operations_in_order fails the build if an entry is missing or out of order. Actions answer
 * null; queries read GTK/GDK state or the configured flags, and sizes and positions are multiplied
 * by the widget scale factor to give physical pixels. Dragging and closing depend on state kept in
 * MainWindow: the last recorded button press, and the close permission.
 */
#include "gtk/window_operations.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "config.hpp"
#include "gtk/close_request.hpp"

namespace tessarel::host::gtk {
namespace {

using nlohmann::json;
using permissions::WindowOperation;

// Before the window is realized there is no GdkWindow; the empty state then has no flags set, so
// is_minimized and is_fullscreen answer false.
GdkWindowState window_state(const MainWindow& main) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main.window));
    return window != nullptr ? gdk_window_get_state(window) : GdkWindowState{};
}

// An integer factor, for example 2 on a display scaled to double.
int scale(const MainWindow& main) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(main.window));
}

// The frame extents include the window manager's decorations; an unrealized window gives the zero
// rectangle, so outer_position and outer_size answer zeros.
GdkRectangle frame(const MainWindow& main) {
    GdkRectangle rect{};
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main.window))) {
        gdk_window_get_frame_extents(window, &rect);
    }
    return rect;
}

// Reads the live button state of the default seat's pointer over the view's window, not the state
// in the recorded press.
bool primary_button_down(const MainWindow& main) {
    if (main.view == nullptr) return false;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main.view));
    if (window == nullptr) return false;
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    GdkModifierType mask{};
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

// The window manager moves the window with the pointer until the button is released. Nothing
// happens when the press that asked for it is already over.
json start_dragging(MainWindow& main) {
    // Needs both a recorded press and the primary button still held now. The recorded root
    // coordinates and timestamp go to the window manager so the move starts from where the press
    // happened. Clearing valid stops the same press from starting a second drag.
    if (main.last_press.valid && primary_button_down(main)) {
        gtk_window_begin_move_drag(main.window, GDK_BUTTON_PRIMARY,
                                   static_cast<int>(main.last_press.x_root),
                                   static_cast<int>(main.last_press.y_root), main.last_press.time);
        main.last_press.valid = false;
    }
    return nullptr;
}

// The page's close: it has asked the user already, so the window closes without another
// question. Closing destroys the view that carries the reply: answer first, close on the next turn.
json close_window(MainWindow& main) {
    // Must come before the idle close runs, so that the close which follows is let through.
    allow_close(main);
    // The idle source holds its own reference to the window, released by g_object_unref when the
    // source is removed, so the pointer stays valid. The realized check skips a window that has
    // already gone.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer window) {
            if (gtk_widget_get_realized(GTK_WIDGET(window))) gtk_window_close(GTK_WINDOW(window));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(main.window), g_object_unref);
    return nullptr;
}

// GTK gives logical units; at factor 2, a size of 800x600 becomes {"width":1600,"height":1200}.
json size_json(int width, int height, int factor) {
    return {{"width", width * factor}, {"height", height * factor}};
}

json position_json(int x, int y, int factor) {
    return {{"x", x * factor}, {"y", y * factor}};
}

using Operation = json (*)(MainWindow&);

// One entry per operation, in the order of WindowOperation.
constexpr std::array<std::pair<WindowOperation, Operation>, permissions::window_operation_count>
    operations{{
        {WindowOperation::start_dragging, start_dragging},
        {WindowOperation::minimize,
         [](MainWindow& m) -> json {
             // Iconifying is a request to the window manager, so is_minimized asked right after it
             // may still answer false.
             gtk_window_iconify(m.window);
             return nullptr;
         }},
        {WindowOperation::maximize,
         [](MainWindow& m) -> json {
             gtk_window_maximize(m.window);
             return nullptr;
         }},
        {WindowOperation::unmaximize,
         [](MainWindow& m) -> json {
             gtk_window_unmaximize(m.window);
             return nullptr;
         }},
        {WindowOperation::close, close_window},
        {WindowOperation::is_maximized,
         [](MainWindow& m) -> json { return gtk_window_is_maximized(m.window) != FALSE; }},
        {WindowOperation::is_minimized,
         [](MainWindow& m) -> json { return (window_state(m) & GDK_WINDOW_STATE_ICONIFIED) != 0; }},
        {WindowOperation::is_fullscreen,
         [](MainWindow& m) -> json {
             return (window_state(m) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
         }},
        {WindowOperation::is_focused,
         [](MainWindow& m) -> json { return gtk_window_is_active(m.window) != FALSE; }},
        {WindowOperation::is_decorated,
         [](MainWindow& m) -> json { return gtk_window_get_decorated(m.window) != FALSE; }},
        {WindowOperation::is_resizable,
         [](MainWindow& m) -> json { return gtk_window_get_resizable(m.window) != FALSE; }},
        {WindowOperation::is_maximizable,
         [](MainWindow&) -> json { return config::main_window.maximizable; }},
        {WindowOperation::is_minimizable,
         [](MainWindow&) -> json { return config::main_window.minimizable; }},
        {WindowOperation::is_closable,
         [](MainWindow&) -> json { return config::main_window.closable; }},
        {WindowOperation::is_visible,
         [](MainWindow& m) -> json {
             return gtk_widget_is_visible(GTK_WIDGET(m.window)) != FALSE;
         }},
        {WindowOperation::title,
         [](MainWindow& m) -> json {
             const char* title = gtk_window_get_title(m.window);
             // GTK returns null when no title has been set; that is answered as JSON null, not as
             // an empty string.
             return title != nullptr ? json(title) : json(nullptr);
         }},
        {WindowOperation::scale_factor, [](MainWindow& m) -> json { return scale(m); }},
        {WindowOperation::inner_position,
         [](MainWindow& m) -> json {
             int x = 0, y = 0;
             // An unrealized window leaves x and y at 0.
             if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m.window)))
                 gdk_window_get_origin(window, &x, &y);
             return position_json(x, y, scale(m));
         }},
        {WindowOperation::outer_position,
         [](MainWindow& m) -> json {
             const auto rect = frame(m);
             return position_json(rect.x, rect.y, scale(m));
         }},
        {WindowOperation::inner_size,
         [](MainWindow& m) -> json {
             int width = 0, height = 0;
             // The client size in logical units, without the frame; size_json scales it.
             gtk_window_get_size(m.window, &width, &height);
             return size_json(width, height, scale(m));
         }},
        {WindowOperation::outer_size,
         [](MainWindow& m) -> json {
             const auto rect = frame(m);
             return size_json(rect.width, rect.height, scale(m));
         }},
        {WindowOperation::take_open_request,
         [](MainWindow& m) -> json {
             // A window about to close takes nothing: the launch that asked opens its own.
             if (m.close_allowed) return nullptr;
             // take() empties the request, so a second call answers null until a new launch asks
             // again.
             auto folder = m.open_request.take();
             if (!folder) return nullptr;
             return *folder;
         }},
    }};

// The projection reads each pair's operation. This ties the table to the enum the same way the
// grant table is tied, so adding an operation without an implementation stops the build.
static_assert(permissions::lists_operations_in_order(operations,
                                                     [](const auto& entry) { return entry.first; }),
              "every granted operation needs its implementation, in enum order");

}  // namespace

// Direct indexing relies on the table being in enum order, as checked above; operation must be a
// valid enumerator. dump() gives compact text such as null, true or {"x":0,"y":0}.
std::string run_window_operation(MainWindow& main, WindowOperation operation) {
    return operations[static_cast<std::size_t>(operation)].second(main).dump();
}

}  // namespace tessarel::host::gtk
