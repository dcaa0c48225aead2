/*
 * Holds the fixed name lists the tree scan consults, and its sibling order. Folder names are
 * matched whole and with case against one list; file names are dropped when they have the
 * save-temporary shape or are on the clutter list. compare_nodes puts every folder before every
 * file, then orders by the lower-cased name.
 */
#include "project/scan_rules.hpp"

#include <algorithm>
#include <array>

namespace tessarel::project {
namespace {

// clang-format off
constexpr std::array<std::string_view, 22> kIgnoredFolderNames = {
    // version control
    ".git", ".svn", ".hg",
    // packages and build output
    "node_modules", "dist", "build", "target", "coverage",
    // web tool caches
    ".next", ".nuxt", ".turbo", ".cache",
    // virtual environments and interpreter caches
    ".venv", "venv", "env", "__pycache__", ".pytest_cache", ".mypy_cache", ".ruff_cache",
    // editor settings
    ".idea", ".vscode",
    // system clutter
    ".DS_Store",
};
// clang-format on

constexpr std::array<std::string_view, 2> kIgnoredFileNames = {".DS_Store", "Thumbs.db"};

// A linear search, run once per listed name against these short arrays.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool is_ignored_folder_name(std::string_view name) {
    return contains(kIgnoredFolderNames, name);
}

bool is_save_temporary_name(std::string_view name) {
    constexpr std::string_view prefix = ".tessarel-save-";
    // The prefix is 15 characters, so only names exactly 31 characters long reach the digit check.
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
        // Upper-case hex fails, so ".tessarel-save-00000000000000AB" stays an ordinary file.
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool is_ignored_file_name(std::string_view name) {
    // The shape test runs first; a save temporary is hidden whatever the list holds.
    return is_save_temporary_name(name) || contains(kIgnoredFileNames, name);
}

std::weak_ordering compare_nodes(const NodeSortKey& a, const NodeSortKey& b) {
    if (a.is_directory != b.is_directory) {
        return a.is_directory ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // char_traits<char> compares as unsigned bytes, which is UTF-8 code point order.
    const int c = a.lower_name.compare(b.lower_name);
    // compare may return any negative or positive int, so only its sign is read.
    if (c < 0) return std::weak_ordering::less;
    if (c > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace tessarel::project
