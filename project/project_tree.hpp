// A scanned project in compact form: every folder's entries in display order. The ProjectNode
// records the page receives (name, absolutePath, relativePath, isDirectory, children) are spelled
// out from it: a node's relative path is its ancestors' names and its own joined by "/", and its
// absolute path is the root text joined with the relative path.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessarel::project {

inline constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

struct TreeEntry {
    std::uint32_t name_offset = 0;  // into the owning TreeFolder's `names`
    std::uint32_t name_size = 0;
    std::uint32_t folder = kNoFolder;  // index into ProjectTree::folders; kNoFolder for a file

    bool is_directory() const { return folder != kNoFolder; }
};

struct TreeFolder {
    // The entries' names back to back, as the file system has them: bytes that need not be
    // valid UTF-8. Whoever turns them into text keeps different names apart (see
    // append_json_name), so that a name always leads back to its own entry.
    std::string names;
    std::vector<TreeEntry> entries;
    // The system's text for why the folder could not be listed ("Permission denied"); a folder
    // that could not be listed has no entries. Empty when it was listed.
    std::string read_error;
    // False for a folder the scan was told not to enter (see ScanOptions::depth).
    bool listed = true;

    std::string_view name_of(const TreeEntry& entry) const {
        return std::string_view(names).substr(entry.name_offset, entry.name_size);
    }
};

struct ProjectTree {
    std::string root_path;            // the root exactly as the page sent it, as text
    std::vector<TreeFolder> folders;  // folders[0] holds the root's top-level entries
};

}  // namespace tessarel::project
