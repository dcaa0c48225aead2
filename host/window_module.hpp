// Loads the window module that the executable carries (so that `tessarel invoke` never loads
// GTK and WebKitGTK) and returns its entry.
#pragma once

#include <expected>
#include <span>
#include <string>

namespace tessarel::host {

// The module's entry: runs the application, returns the process exit status.
using WindowEntry = int (*)(int argc, char** argv);

// Writes `module` (a shared object) to an anonymous in-memory file, loads it and looks up
// `entry_name`; on failure, the reason in one sentence.
std::expected<WindowEntry, std::string> load_window_module(std::span<const unsigned char> module,
                                                           const char* entry_name);

}  // namespace tessarel::host
