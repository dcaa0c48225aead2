// Finds and loads the window module (the GTK + WebKitGTK host, a shared object installed beside
// the executable's libraries) so that `tessarel invoke` never loads GTK and WebKitGTK.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.hpp"

namespace tessarel::host {

// The module's entry: runs the application, returns the process exit status.
using WindowEntry = int (*)(const LaunchOptions* options);

// The first of `candidates` that is a regular file.
std::optional<std::filesystem::path> find_window_module(
    std::span<const std::filesystem::path> candidates);

// Where the module may lie for an executable in `executable_dir`: the installed layout
// (`relative_install_path` from the executable's folder) first, then beside the executable (the
// build tree).
std::vector<std::filesystem::path> window_module_candidates(
    const std::filesystem::path& executable_dir, const std::filesystem::path& relative_install_path,
    const std::filesystem::path& file_name);

// Loads the module at `path` and looks up `entry_name`; on failure, the reason in one sentence.
std::expected<WindowEntry, std::string> load_window_module(const std::filesystem::path& path,
                                                           const char* entry_name);

}  // namespace tessarel::host
