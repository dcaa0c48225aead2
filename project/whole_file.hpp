// Reading a small regular file whole, for the configuration and ignore files the scan reads.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tessarel::project {

// The whole content of the open file `fd`; nothing when it is not a regular file or is larger than
// `max_size` bytes. A read error ends the text where it stopped.
std::optional<std::string> read_whole_file(int fd, off_t max_size);

}  // namespace tessarel::project
