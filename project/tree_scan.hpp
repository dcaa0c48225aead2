// `read_project_tree`: validates the root and lists the whole project, depth-first, without
// links and ignored folders, each folder's entries in sibling order. A sub-folder that cannot be
// listed stays in the tree with the system's reason (TreeFolder::read_error); one that vanishes
// while the walk runs is left out. Only a root that cannot be listed fails the scan.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "project/ignore_rules.hpp"
#include "project/project_tree.hpp"
#include "project/scan_control.hpp"

namespace tessarel::project {

inline constexpr unsigned io_thread_limit = 16;

struct ScanOptions {
    // Folders listed at once. 0 picks one per processor (at most four); 1 is the serial walk.
    // Every setting answers the same tree, or the same message.
    unsigned threads = 0;
    // What is left out: the fixed names, or Git's rules inside a Git work tree.
    IgnoreRules ignore_rules = IgnoreRules::names;
    // While opening folders waits for the disk (an open takes `slow_open` or longer), the walk
    // adds threads up to this many, so that more reads are in flight; with everything cached it
    // stays at `threads`. 0 picks io_thread_limit when `threads` is 0, else `threads`.
    unsigned max_threads = 0;
    std::chrono::nanoseconds slow_open = std::chrono::milliseconds(1);
    // When set, the walk counts what it lists there and stops soon after `cancelled` is set,
    // failing with scan_cancelled_message. Must outlive the call.
    ScanControl* control = nullptr;
    // How many levels of folders are listed: 1 lists only the root's entries and leaves its
    // sub-folders unlisted (TreeFolder::listed false). 0 lists every level.
    unsigned depth = 0;
    // The rules for the root's own entries when the root is a folder of a project listed again
    // on its own (FolderRules::for_sub_folder); unset, they are worked out from the root itself.
    std::shared_ptr<const FolderRules> root_rules{};
    // For listing one folder of a project again: the project's root, of which `root_path` is a
    // folder (the root joined with the folder's relative path). That folder is then opened
    // beneath the project root, following no link, as every folder below it is.
    std::string_view project_root{};
};

std::expected<ProjectTree, std::string> read_project_tree(std::string_view root_path,
                                                          ScanOptions options = {});

}  // namespace tessarel::project
