// The native select-folder chooser behind `select_project_root`.
#pragma once

#include "commands/command_table.hpp"
#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

// A FolderPicker for command jobs: called on a worker thread, it shows the chooser on the main
// thread (no nested loop: the window keeps painting and other commands are answered) and
// blocks its worker until the chooser closes. Each call opens a chooser of its own, transient
// for the main window.
FolderPicker make_folder_picker(const MainWindow* main);

}  // namespace tessarel::host::gtk
