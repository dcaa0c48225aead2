// Opening project files through descriptors. A file command first resolves its path by text (the
// path rules), then opens every component below the project root relative to its parent, following
// no link at all. A folder swapped for a link at any moment makes the open fail instead of
// leaving the project: nothing is ever read, written, created or renamed outside the root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>

#include "project/unique_fd.hpp"

namespace tessarel::project {

// A project file opened for a command: the folder that holds it (opened beneath the root), its
// name there, the open file and the metadata of that open file.
struct OpenProjectFile {
    UniqueFd folder;  // read-only folder descriptor where allowed, else O_PATH
    bool folder_readable = false;
    std::string name;  // one component
    std::string path;  // canonical, for messages and tests
    UniqueFd file;
    struct stat metadata {};
};

// Resolves `relative_path` by the path rules, then opens the file with `flags` (O_NOFOLLOW,
// O_CLOEXEC, O_NOCTTY and O_NONBLOCK are added). Anything but a regular file answers
// `not_a_file` without being opened. When the open itself fails, `file` stays closed and
// `open_error` holds the error number, so that the caller can choose its message.
struct OpenAttempt {
    OpenProjectFile opened;
    int open_error = 0;
};
std::expected<OpenAttempt, std::string> open_project_file(std::string_view root_path,
                                                          std::string_view relative_path,
                                                          int flags, const char* not_a_file);

// Opens `relative` (canonical: no ".", "..", or link components) beneath the folder `root_fd`
// without following any link: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS |
// RESOLVE_NO_MAGICLINKS, or where the kernel lacks it, a walk that opens each component with
// O_NOFOLLOW. Answers the descriptor or -errno.
int open_beneath(int root_fd, std::string_view relative, int flags);

// Tests only: take the component walk even where openat2 exists.
void force_component_walk(bool on);

}  // namespace tessarel::project
