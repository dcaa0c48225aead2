/*
 * Reads an open regular file whole into a string sized from fstat, then trimmed to the bytes
 * actually read.
 */
#include "project/whole_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessarel::project {

std::optional<std::string> read_whole_file(int fd, off_t max_size) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > max_size) {
        return std::nullopt;
    }
    // Sized from st_size, so bytes added after fstat are never read.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file, or any error but EINTR, stops early; the resize drops the unfilled tail.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

}  // namespace tessarel::project
