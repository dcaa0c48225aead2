// The main window: frameless, transparent where a compositor allows it, holding the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "gtk/open_request.hpp"

namespace tessarel::host::gtk {

// The last primary-button press on the view, kept so that a later "start_dragging" request of
// the page can hand it to the window manager while the button is still down.
struct PointerPress {
    bool valid = false;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
};

struct MainWindow {
    GtkWindow* window = nullptr;    // owned by GTK; destroyed when closed
    WebKitWebView* view = nullptr;  // a child of window; null once destroyed with it
    PointerPress last_press;
    bool resize_cursor = false;  // the pointer is over a resizing edge
    bool page_loaded = false;    // the page has loaded once; until then both paint its dark base
    // A folder that a launch asked to open, kept until the page takes it.
    OpenRequest open_request;
    bool close_allowed = false;  // the page agreed to close (close_request.hpp)
    bool close_asked = false;    // a close question is with the page
};

// Creates the window from the main window settings around `view`, and lets the user resize the
// frameless window from its edges.
void build_main_window(MainWindow& main, WebKitWebView* view);

}  // namespace tessarel::host::gtk
