// Closing the main window asks the page first: the page may hold unsaved edits and decline.
#pragma once

#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

// Holds every close request of the main window (title bar, window manager, Ctrl+Q) until the
// page has had its say: the page is asked through its `closeRequested` function and either
// answers "close" at once or, after asking the user, allows the close with the window
// operation "close" (see allow_close). A page that cannot answer never keeps the window open.
// Destroying the window (the stop signals, the view's own close) is not held.
void guard_window_close(MainWindow& main);

// The page allows the close: the next close request closes the window without asking.
void allow_close(MainWindow& main);

}  // namespace tessarel::host::gtk
