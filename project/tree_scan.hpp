// `read_project_tree`: validates the root and lists the whole project, depth-first, without
// links and ignored folders, each folder's entries in sibling order.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "project/ignore_rules.hpp"
#include "project/project_tree.hpp"

namespace tessarel::project {

struct ScanOptions {
    // Folders listed at once. 0 picks one per processor (at most four); 1 is the serial walk.
    // Every setting answers the same tree, or the same message.
    unsigned threads = 0;
    // What is left out: the fixed names, or Git's rules inside a Git work tree.
    IgnoreRules ignore_rules = IgnoreRules::names;
};

std::expected<ProjectTree, std::string> read_project_tree(std::string_view root_path,
                                                          ScanOptions options = {});

}  // namespace tessarel::project
