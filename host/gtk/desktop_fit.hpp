// What makes the main window fit the desktop: its icon, the dark variant of the GTK theme (so
// that the native menus of the page's <select> controls match its dark look) and a window title
// that follows the page's ("proj — Tessarel"). The icon and the theme come once the page has
// first loaded.
#pragma once

#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

void fit_desktop(MainWindow& main);

}  // namespace tessarel::host::gtk
