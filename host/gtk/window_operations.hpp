// The granted window operations, carried out on the main window (main thread only).
#pragma once

#include <string>

#include "gtk/main_window.hpp"
#include "permissions/window_permissions.hpp"

namespace tessarel::host::gtk {

// Carries out `operation` and answers its result as JSON text: null for the actions, a boolean,
// a number, a string or a {width, height} / {x, y} object in physical pixels for the queries.
std::string run_window_operation(MainWindow& main, permissions::WindowOperation operation);

}  // namespace tessarel::host::gtk
