/*
 * Opens a project file without leaving the root, even when folders change under it.
 * open_project_file repeats try_open up to kAttempts times. Each attempt resolves the path by text
 * and opens the containing folder beneath the root with open_beneath, which uses openat2 or a walk
 * of O_NOFOLLOW opens. It then checks the entry with fstatat, opens it, and compares device and
 * inode with what fstatat saw. Any sign of a swap answers `again` until the last attempt, which
 * gives either an error or a result.
 */
#include "project/project_files.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "project/os_error.hpp"
#include "project/project_paths.hpp"

namespace tessarel::project {
namespace {

// Set only by force_component_walk; every open_beneath reads it.
std::atomic<bool> walk_forced{false};

// A swap of a folder or the file for a link (or back) in the middle of opening: the text
// resolution is taken again, a few times, before the command gives up.
constexpr int kAttempts = 4;

// These are the errors a folder or file swapped for a link mid-open can cause; earlier attempts
// retry on them.
bool is_swap_error(int error) {
    return error == ELOOP || error == EXDEV || error == ENOTDIR || error == ENOENT;
}

int openat2_beneath(int root_fd, const std::string& relative, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // EAGAIN and EINTR are retried without limit; any other failure, ENOSYS included, goes back to
    // open_beneath as -errno.
    for (;;) {
        const long fd = syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: a rename elsewhere raced the look-up; it is safe to ask again.
        if (errno != EAGAIN && errno != EINTR) return -errno;
    }
}

int walk_beneath(int root_fd, std::string_view relative, int flags) {
    // Holds the current intermediate folder; each move-assignment closes the one before, while
    // `root_fd` stays the caller's.
    UniqueFd current;
    int at = root_fd;
    for (;;) {
        const auto slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        // An empty, "." or ".." component answers -EXDEV, as openat2 refuses an escape; so "a//b"
        // or a trailing "/" fails too.
        if (name.empty() || name == "." || name == "..") return -EXDEV;
        if (slash == std::string_view::npos) {
            const int fd = openat(at, name.c_str(), flags | O_NOFOLLOW);
            return fd >= 0 ? fd : -errno;
        }
        // O_DIRECTORY with O_NOFOLLOW refuses a link (ENOTDIR) instead of opening the link.
        UniqueFd next(openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return -errno;
        current = std::move(next);
        at = current.get();
        relative.remove_prefix(slash + 1);
    }
}

// The folder `relative` beneath the root, readable when allowed (so that it can be listed and
// flushed), else as a path-only descriptor.
int open_folder(int root_fd, const std::string& relative, bool& readable) {
    const std::string path = relative.empty() ? "." : relative;
    int fd = open_beneath(root_fd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
    // Only EACCES falls back: a folder that may be searched but not listed still gets an O_PATH
    // descriptor, with `readable` left false.
    if (fd == -EACCES) fd = open_beneath(root_fd, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// `path` must lie within `root`. For root "/p" and "/p/x/y", the slice starts after "/p/" and
// gives "x/y"; for root "/" it starts after the one slash; the root itself gives "".
std::string below(const std::string& root, const std::string& path) {
    if (path.size() <= root.size()) return "";
    return path.substr(root == "/" ? 1 : root.size() + 1);
}

enum class Step { done, again };

// One attempt; `again` when a link appeared where the text resolution saw none.
std::expected<Step, std::string> try_open(std::string_view root_path,
                                          std::string_view relative_path, int flags,
                                          const char* not_a_file, OpenAttempt& attempt,
                                          bool last) {
    auto file_path = resolve_project_file(root_path, relative_path);
    if (!file_path) return std::unexpected(file_path.error());
    // Canonicalised again, apart from resolve_project_file: a root moved between the two fails
    // is_within and, before the last attempt, starts over.
    const auto root = canonical_path(root_path);
    if (!root)
        return std::unexpected("Could not resolve project root: " + os_error_text(root.error()));
    if (!is_within(*root, *file_path)) {
        if (!last) return Step::again;
        return std::unexpected("File preview must stay inside the project.");
    }
    const std::string relative = below(*root, *file_path);
    if (relative.empty()) return std::unexpected(not_a_file);  // the root folder itself

    const UniqueFd root_fd(open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd) return std::unexpected("Could not resolve project root: " + os_error_text(errno));
    const auto slash = relative.rfind('/');
    OpenProjectFile& opened = attempt.opened;
    opened.path = *file_path;
    opened.name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const int folder = open_folder(
        root_fd.get(), slash == std::string::npos ? "" : relative.substr(0, slash),
        opened.folder_readable);
    if (folder < 0) {
        if (!last && is_swap_error(-folder)) return Step::again;
        // ELOOP and EXDEV mean a link or an escape on the way to the folder.
        if (-folder == ELOOP || -folder == EXDEV)
            return std::unexpected("File preview must stay inside the project.");
        return std::unexpected("Could not resolve file: " + os_error_text(-folder));
    }
    opened.folder.reset(folder);

    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes `info` describe the entry itself; since the resolved path holds no
    // link, a link found here appeared afterwards.
    if (fstatat(opened.folder.get(), opened.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!last && errno == ENOENT) return Step::again;
        return std::unexpected("Could not read file metadata: " + os_error_text(errno));
    }
    if (S_ISLNK(info.st_mode)) {
        if (!last) return Step::again;
        return std::unexpected("File preview must stay inside the project.");
    }
    // Folders, pipes, sockets and devices are refused before they are opened: a read could
    // block, never end, or have side effects.
    if (!S_ISREG(info.st_mode)) return std::unexpected(not_a_file);

    // O_NONBLOCK keeps the open from waiting for a writer should a FIFO replace the file after
    // fstatat.
    opened.file.reset(openat(opened.folder.get(), opened.name.c_str(),
                             flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.file) {
        if (!last && (errno == ELOOP || errno == ENOENT)) return Step::again;
        // A refused open is no failure of the command: the caller gets a closed `file`, the error
        // number and fstatat's metadata.
        attempt.open_error = errno;
        opened.metadata = info;
        return Step::done;
    }
    if (fstat(opened.file.get(), &opened.metadata) != 0) {
        return std::unexpected("Could not read file metadata: " + os_error_text(errno));
    }
    // A different device or inode means the entry was replaced between fstatat and openat; on the
    // last attempt the replacement is kept if it is a regular file.
    const bool same = opened.metadata.st_dev == info.st_dev && opened.metadata.st_ino == info.st_ino;
    if (!same && !last) return Step::again;
    if (!S_ISREG(opened.metadata.st_mode)) return std::unexpected(not_a_file);
    return Step::done;
}

}  // namespace

int open_beneath(int root_fd, std::string_view relative, int flags) {
    const std::string text(relative);
    // openat2 is used unless tests forced the walk; only ENOSYS, a kernel without it, falls
    // through to the walk.
    if (!walk_forced) {
        const int fd = openat2_beneath(root_fd, text, flags);
        if (fd != -ENOSYS) return fd;
    }
    return walk_beneath(root_fd, relative, flags);
}

void force_component_walk(bool on) {
    walk_forced = on;
}

std::expected<OpenAttempt, std::string> open_project_file(std::string_view root_path,
                                                          std::string_view relative_path,
                                                          int flags, const char* not_a_file) {
    // Every `again` is guarded by `last`, so the attempt with i + 1 == kAttempts (the fourth)
    // always ends the loop, and each pass starts from a fresh OpenAttempt.
    for (int i = 0;; ++i) {
        OpenAttempt attempt;
        const auto step =
            try_open(root_path, relative_path, flags, not_a_file, attempt, i + 1 == kAttempts);
        if (!step) return std::unexpected(step.error());
        if (*step == Step::done) return attempt;
    }
}

}  // namespace tessarel::project
