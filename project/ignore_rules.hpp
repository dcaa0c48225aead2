// What the tree scan leaves out of each folder. Inside a Git work tree, when asked to, Git's
// ignore rules decide (nested .gitignore files, .git/info/exclude, the user's excludes file,
// and the index: Git shows a tracked file even where a pattern ignores it); otherwise the fixed
// names of scan_rules.hpp. The rules of a folder are an immutable value shared by the folders
// below it, so any number of scan threads may use them, and a rescan of one folder can start
// from the rules of that folder alone (FolderRules::for_sub_folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/git_ignore.hpp"

namespace tessarel::project {

enum class IgnoreRules : std::uint8_t {
    names,  // the fixed folder and file names, everywhere
    git,    // Git's rules inside a Git work tree, the fixed names outside one
};

enum class EntryVerdict : std::uint8_t {
    show,
    hide,
    // A folder Git ignores that still holds tracked files: listed, showing only what Git
    // tracks in it.
    tracked_only,
};

struct GitRules;
struct GitRepository;

class FolderRules {
  public:
    // The rules for the entries of the project's root folder `root_path`.
    static std::shared_ptr<const FolderRules> for_project(std::string_view root_path,
                                                          IgnoreRules kind);

    // The rules for the entries of the sub-folder `name` of the folder `rules` are for, which
    // `check` answered with `verdict`, before that sub-folder's own files (read_own_files) are
    // known. No file-system access.
    static std::shared_ptr<const FolderRules> enter(const std::shared_ptr<const FolderRules>& rules,
                                                    std::string_view name, EntryVerdict verdict);

    // Whether a folder holding an entry of this name may have rules of its own: .gitignore, or
    // .git (the top of another repository). A scan that meets one calls read_own_files.
    static bool is_rule_file(std::string_view name) {
        return name == ".gitignore" || name == ".git";
    }

    // The rules `rules` (from `enter`) with the folder's own files added, read through the open
    // folder `folder_fd` at `folder_path`; nullptr when those change nothing. So that a folder
    // without such files costs no extra file-system call, a scan lists the folder first and,
    // when the listing showed a rule file and this answers new rules, lists it again with them.
    static std::shared_ptr<const FolderRules> read_own_files(
        const std::shared_ptr<const FolderRules>& rules, int folder_fd,
        std::string_view folder_path);

    // For a rescan of one folder: the rules for the entries of the folder at `relative_path`
    // ("a/b", "/"-separated, below the project root `root_path`), built from `root_rules`
    // (for_project's) through every folder on the way. nullptr when the rules leave that
    // folder out.
    static std::shared_ptr<const FolderRules> for_sub_folder(
        const std::shared_ptr<const FolderRules>& root_rules, std::string_view root_path,
        std::string_view relative_path);

    // Whether the entry `name` (as listed, any bytes) of this folder is shown.
    EntryVerdict check(std::string_view name, bool is_directory) const;

    // Whether Git's rules apply here (false: the fixed names).
    bool follows_git() const { return git_ != nullptr; }

    FolderRules() = default;  // the fixed names

  private:
    // The top of a work tree: its own .gitignore, nothing above it.
    static std::shared_ptr<const FolderRules> repository_top(GitRepository repository,
                                                             int folder_fd);

    std::shared_ptr<const GitRules> git_;
    std::shared_ptr<const FolderRules> parent_;  // the nearest folder above with patterns
    std::string path_;                           // relative to the work tree: "" or "a/b/"
    IgnorePatterns own_;                         // this folder's .gitignore
    bool tracked_only_ = false;
    bool own_files_read_ = false;
};

}  // namespace tessarel::project
