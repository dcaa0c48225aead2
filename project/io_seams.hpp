// Points where tests put in answers that real file systems give rarely: reads that return fewer
// bytes than asked for, folder listings that carry no entry types, and a tree scan that keeps
// no folder open.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace tessarel::project::seams {

using ReadAt = ssize_t (*)(int fd, void* buffer, std::size_t size, off_t offset);

// Every read of file content goes through this call.
inline std::atomic<ReadAt> read_at{&::pread};

// When set, the tree scan treats every listed entry as if the file system reported no type.
inline std::atomic<bool> listing_without_types{false};

// Folders the tree scan keeps open so that their sub-folders open by name; past this many, a
// folder opens beneath the project root by its relative path. Tests set 0 to take that way always.
inline std::atomic<int> kept_open_limit{128};

}  // namespace tessarel::project::seams
