// Ctrl+= (or Ctrl++), Ctrl+- and Ctrl+0 zoom the whole page of the main window; the level is kept
// in a file and set again at the next start.
#pragma once

#include <filesystem>

#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

// Sets the kept level on the view and lets the window's zoom keys change and keep it.
void follow_zoom_keys(MainWindow& main, const std::filesystem::path& file);

}  // namespace tessarel::host::gtk
