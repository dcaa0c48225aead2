/*
 * Picks the picker's first folder from the last project path by lexical normalising, then walking
 * upward to the first folder that still exists.
 */
#include "project/picker_start.hpp"

#include <filesystem>
#include <system_error>

namespace tessarel::project {

std::string picker_start_folder(std::string_view last_root, std::string_view home) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(last_root).lexically_normal();
    if (!root.is_absolute() || !root.has_relative_path()) return std::string(home);
    // "/a/proj/" names the same project as "/a/proj".
    const fs::path project = root.filename().empty() ? root.parent_path() : root;
    fs::path folder = project.parent_path();
    if (folder == folder.root_path()) return folder.string();
    // For /a/b/proj this checks /a/b, then /a; the root itself is never checked, so when both are
    // gone the answer is `home`.
    for (; folder != folder.root_path(); folder = folder.parent_path()) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return folder.string();
    }
    return std::string(home);
}

}  // namespace tessarel::project
