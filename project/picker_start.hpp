// Where the folder picker opens: beside the project the user had open last.
#pragma once

#include <string>
#include <string_view>

namespace tessarel::project {

// The folder the picker starts in: the parent of `last_root` (the last project's absolute path).
// When that folder is gone or is no folder, the nearest folder above it that still exists; the
// file system's root only when the last project sat directly in it. `home` when there is no last
// project, it is not an absolute path, or nothing above it is left but the root.
std::string picker_start_folder(std::string_view last_root, std::string_view home);

}  // namespace tessarel::project
