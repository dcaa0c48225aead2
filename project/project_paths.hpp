// The path rules every command shares: checking a project root, making project-relative paths
// and resolving a project file to a canonical path that lies inside the project.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tessarel::project {

// Checks the root before a tree scan, following symbolic links.
std::expected<void, std::string> validate_project_root(std::string_view root_path);

// The "/"-separated path of `entry_path` below `root_path`, compared component by component (a
// trailing separator on the root makes no difference). Names become valid UTF-8 text.
std::expected<std::string, std::string> relative_path_of(std::string_view root_path,
                                                         std::string_view entry_path);

// The canonical path of the project file `relative_path`, guaranteed to lie inside the canonical
// root. Commands open, inspect and write only this path.
std::expected<std::string, std::string> resolve_project_file(std::string_view root_path,
                                                             std::string_view relative_path);

// The path with every link, "." and ".." resolved, or the error number.
std::expected<std::string, int> canonical_path(std::string_view path);

// Whether `path` is `root` or lies below it, comparing whole components (so /a/proj-other is not
// inside /a/proj). Both must be canonical.
bool is_within(std::string_view root, std::string_view path);

// `folder` and `name` joined by "/", unless `folder` already ends in one.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace tessarel::project
