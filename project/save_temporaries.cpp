#include "project/save_temporaries.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "project/unique_fd.hpp"

namespace tessarel::project {

void sweep_save_temporaries(int folder_fd, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const UniqueFd fd(openat(folder_fd, name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // A save that held the lock before us may have renamed its file away (or over ours).
        struct stat named {};
        if (fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == info.st_ino && named.st_dev == info.st_dev) {
            unlinkat(folder_fd, name.c_str(), 0);
        }
    }
}

}  // namespace tessarel::project
