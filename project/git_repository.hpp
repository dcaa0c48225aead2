// What the scan needs to know about the Git repository around a folder: where its work tree and
// its Git folder are, which excludes file the user configured, and which paths it tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarel::project {

struct GitRepository {
    std::string work_tree;   // absolute, without a trailing "/"
    std::string git_dir;     // this work tree's Git folder (a linked work tree has its own)
    std::string common_dir;  // the folder with config, info/exclude and objects
};

// The repository whose work tree holds `folder` (an absolute path), found the way Git finds it:
// the folder or the nearest parent holding a `.git` folder, or a `.git` file naming the Git
// folder ("gitdir: ..."), as linked work trees and submodules have. The search stops at the
// file-system boundary, as Git's does by default. nullopt outside a work tree.
std::optional<GitRepository> find_git_repository(std::string_view folder);

// Whether `folder_fd` holds a `.git` entry that makes it the top of a repository of its own.
std::optional<GitRepository> git_repository_at(int folder_fd, std::string_view folder_path);

// The value of core.excludesFile from the system, global and repository configuration (the last
// one set wins, "~/" expanded), or Git's default: $XDG_CONFIG_HOME/git/ignore, or
// ~/.config/git/ignore when that variable is unset or empty.
std::string git_excludes_file(const GitRepository& repository);

// The paths the index tracks, relative to the work tree, sorted as Git sorts them (bytes).
class TrackedPaths {
  public:
    TrackedPaths() = default;
    // Reads `index_path` (index versions 2, 3 and 4). A missing index tracks nothing; so does
    // one this reader cannot make sense of, which `readable` then tells.
    static TrackedPaths read(const std::string& index_path, std::size_t hash_size);

    bool readable() const { return readable_; }
    std::size_t size() const { return paths_.size(); }
    bool is_tracked(std::string_view path) const;
    // Whether anything tracked lies inside the folder `path` (no trailing "/").
    bool holds_tracked(std::string_view path) const;

  private:
    std::size_t lower_bound(std::string_view key) const;

    std::shared_ptr<const void> mapping_;         // the index file, mapped
    std::shared_ptr<const std::string> rebuilt_;  // version 4's paths, back to back
    std::vector<std::string_view> paths_;         // into mapping_ or rebuilt_
    bool readable_ = true;
};

// The object hash's size in bytes for the repository: 32 with extensions.objectFormat sha256.
std::size_t git_hash_size(const GitRepository& repository);

}  // namespace tessarel::project
