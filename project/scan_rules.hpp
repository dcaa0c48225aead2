// What the tree scan leaves out and how it orders siblings.
#pragma once

#include <compare>
#include <string_view>

namespace tessarel::project {

// A save's temporary file (".tessarel-save-" and 16 lower-case hex digits), which exists for a
// moment beside the file it replaces, and after a killed save until the next scan or save of
// that folder sweeps it: never part of the tree.
bool is_save_temporary_name(std::string_view name);

// Tool, build and cache folders that are never entered. Compared with the whole name, with case.
bool is_ignored_folder_name(std::string_view name);
// System clutter files that are left out.
bool is_ignored_file_name(std::string_view name);

// What sibling order looks at: the kind and the lower-cased name (see lower_case.hpp).
struct NodeSortKey {
    bool is_directory;
    std::string_view lower_name;
};

// Folders before files, then lower-cased names compared as UTF-8 bytes (a prefix comes first).
// Names equal after lower-casing compare equal: a stable sort keeps their listing order.
std::weak_ordering compare_nodes(const NodeSortKey& a, const NodeSortKey& b);

}  // namespace tessarel::project
