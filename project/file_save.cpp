// Saving edited text. How the new text takes the old one's place:
//
// Replace: the text goes into a new, nameless file in the file's own folder, which gets the old
// file's owner, group, extended attributes (ACLs included) and mode, is flushed, linked in under
// a temporary name and renamed over the file. A crash leaves the old or the new text, never a mix.
// This is used only where the new file is the old one in every way a user can see:
//   - the file has one name (a hard-linked file would be split in two),
//   - it is not a mount point (a bind-mounted file cannot be renamed over),
//   - the folder lets us create and rename (writable; when sticky, only a file we own),
//   - owner, group, extended attributes and mode can all be carried over.
// In place: otherwise the file itself is written. The space is reserved first (a full disk
// fails before a byte changes), the new bytes are written from the start and flushed, and only
// then is the old tail cut.
//
// One writer wins: the check of the version and the write happen under an exclusive advisory
// lock (flock) on the file, taken by every save of this program in any process, and the version
// is read again once the lock is held. The new file is locked before it is linked in.
//
// No leftovers: a temporary name exists only between linking the finished file in and renaming
// it, and it is locked while it exists. A save sweeps the unlocked temporaries (of a save that
// was killed) from the folder it writes to, and so does the tree scan from every folder it lists.
#include "project/file_save.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "project/os_error.hpp"
#include "project/project_files.hpp"
#include "project/save_temporaries.hpp"
#include "project/scan_rules.hpp"

namespace tessarel::project {
namespace {

constexpr int kLockAttempts = 16;

// An error number, 0 for success.
using Status = int;

Status lock_exclusive(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Whether `name` in `folder` still names the open file `fd` (a save that held the lock before
// us may have renamed a new file over it).
bool still_named(const OpenProjectFile& file) {
    struct stat now {};
    struct stat open {};
    return fstatat(file.folder.get(), file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(file.file.get(), &open) == 0 && now.st_dev == open.st_dev &&
           now.st_ino == open.st_ino;
}

Status write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool is_mount_point(const OpenProjectFile& file) {
    struct statx info {};
    if (statx(file.file.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) == 0 &&
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    struct stat folder {};
    return fstat(file.folder.get(), &folder) != 0 || folder.st_dev != file.metadata.st_dev;
}

// Whether the file may be replaced without changing what it is; the rest (owner, group,
// attributes) is found out while the new file is made.
bool may_replace(const OpenProjectFile& file) {
    if (file.metadata.st_nlink != 1 || is_mount_point(file)) return false;
    struct stat folder {};
    if (fstat(file.folder.get(), &folder) != 0) return false;
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return !sticky || file.metadata.st_uid == geteuid();
}

std::string temporary_name() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".tessarel-save-%016llx",
                  static_cast<unsigned long long>(random()));
    return name;
}

// Removes the temporaries of saves that died: a live save holds the lock of its temporary.
void sweep_temporaries(const OpenProjectFile& file) {
    if (!file.folder_readable) return;
    const int listing = openat(file.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = fdopendir(listing);
    if (!folder) {
        close(listing);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(folder)) {
        if (is_save_temporary_name(entry->d_name)) stale.emplace_back(entry->d_name);
    }
    closedir(folder);
    sweep_save_temporaries(file.folder.get(), stale);
}

// Carries every extended attribute (ACLs are two of them) from `from` to `to`.
Status copy_attributes(int from, int to) {
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = flistxattr(from, names.data(), names.size());
    if (size < 0) return errno;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0) return errno;
        value.resize(static_cast<std::size_t>(length));
        const ssize_t got = fgetxattr(from, name, value.data(), value.size());
        if (got < 0) return errno;
        if (fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return errno;
    }
    return 0;
}

// What became of an attempt to replace the file.
struct Replaced {
    bool done = false;   // false: the file must be written in place instead
    Status error = 0;    // a failure that ends the save (the old file is untouched)
    UniqueFd file;       // the new file, open and locked
};

// A new, locked, unnamed file in the folder, or a named one where the file system has no unnamed
// files. Answers an invalid descriptor when the folder does not let us create one.
UniqueFd new_file_beside(const OpenProjectFile& file, std::string& name, Status& error) {
    UniqueFd fd(openat(file.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        name = temporary_name();
        fd.reset(openat(file.folder.get(), name.c_str(),
                        O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    }
    if (!fd) {
        error = errno;
        return fd;
    }
    if (const Status locked = lock_exclusive(fd.get()); locked != 0) {
        if (!name.empty()) unlinkat(file.folder.get(), name.c_str(), 0);
        error = locked;
        return UniqueFd();
    }
    return fd;
}

// Gives the new file what the old one is: owner and group, attributes, then the mode (after the
// owner, which clears set-id bits, and after the ACL, whose mask the mode sets).
bool carry_over(const OpenProjectFile& file, int fd) {
    const struct stat& old = file.metadata;
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return copy_attributes(file.file.get(), fd) == 0 && fchmod(fd, old.st_mode & 07777) == 0;
}

Status link_in(const OpenProjectFile& file, int fd, std::string& name) {
    if (!name.empty()) return 0;  // already named
    name = temporary_name();
    if (linkat(fd, "", file.folder.get(), name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // Without the capability that AT_EMPTY_PATH asks for, the descriptor's own link does it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), file.folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const Status error = errno;
    name.clear();
    return error;
}

Replaced replace_file(const OpenProjectFile& file, std::string_view content) {
    Replaced result;
    if (!may_replace(file)) return result;
    sweep_temporaries(file);
    std::string name;
    Status error = 0;
    UniqueFd fd = new_file_beside(file, name, error);
    if (!fd) {
        // A folder we may not write to: in place. Anything else ends the save.
        if (error != EACCES && error != EPERM && error != EROFS) result.error = error;
        return result;
    }
    const auto discard = [&] {
        if (!name.empty()) unlinkat(file.folder.get(), name.c_str(), 0);
    };
    if (!carry_over(file, fd.get())) {
        discard();
        return result;
    }
    if (Status e = write_all(fd.get(), content); e != 0 || fsync(fd.get()) != 0) {
        result.error = e != 0 ? e : errno;
        discard();
        return result;
    }
    // Without a way to link the file in (no /proc for an unprivileged save): in place.
    if (link_in(file, fd.get(), name) != 0) return result;
    if (renameat(file.folder.get(), name.c_str(), file.folder.get(), file.name.c_str()) != 0) {
        const Status e = errno;
        discard();
        // A mount point that the checks did not see: in place.
        if (e != EBUSY && e != EXDEV) result.error = e;
        return result;
    }
    if (file.folder_readable) fsync(file.folder.get());
    result.done = true;
    result.file = std::move(fd);
    return result;
}

Status write_in_place(int fd, std::uint64_t old_size, std::string_view content) {
    if (content.size() > old_size) {
        // Reserved without changing the size; a file system that cannot reserve goes on.
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS) {
            return errno;
        }
    }
    if (Status e = write_all(fd, content); e != 0) return e;
    if (fsync(fd) != 0) return errno;
    if (ftruncate(fd, static_cast<off_t>(content.size())) != 0) return errno;
    return fsync(fd) != 0 ? errno : 0;
}

bool is_permission_error(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
           error == EISDIR;
}

// Opens the file for writing (or for reading, keeping why writing was refused) and locks it;
// `again` when another save renamed a new file over it while we waited.
std::expected<bool, std::string> open_locked(std::string_view root_path,
                                             std::string_view relative_path,
                                             OpenAttempt& attempt, Status& write_error) {
    const char* not_a_file = "Only files can be previewed.";
    auto opened = open_project_file(root_path, relative_path, O_RDWR, not_a_file);
    if (!opened) return std::unexpected(opened.error());
    write_error = 0;
    if (opened->open_error != 0 && is_permission_error(opened->open_error)) {
        write_error = opened->open_error;
        opened = open_project_file(root_path, relative_path, O_RDONLY, not_a_file);
        if (!opened) return std::unexpected(opened.error());
    }
    if (opened->open_error != 0) {
        return std::unexpected("Could not open file: " + os_error_text(opened->open_error));
    }
    attempt = std::move(*opened);
    OpenProjectFile& file = attempt.opened;
    if (const Status e = lock_exclusive(file.file.get()); e != 0) {
        return std::unexpected("Could not save file: " + os_error_text(e));
    }
    if (!still_named(file)) return false;
    if (fstat(file.file.get(), &file.metadata) != 0) {
        return std::unexpected("Could not read file metadata: " + os_error_text(errno));
    }
    return true;
}

}  // namespace

std::expected<FilePreview, std::string> save_file_text(std::string_view root_path,
                                                       std::string_view relative_path,
                                                       std::string_view content,
                                                       std::string_view expected_version) {
    if (content.size() > kPreviewCap) {
        return std::unexpected("Edited files must stay under the preview size limit.");
    }
    OpenAttempt attempt;
    Status write_error = 0;
    for (int i = 0;; ++i) {
        const auto locked = open_locked(root_path, relative_path, attempt, write_error);
        if (!locked) return std::unexpected(locked.error());
        if (*locked) break;
        if (i + 1 == kLockAttempts) return std::unexpected("File changed on disk. Reload before saving.");
    }
    const OpenProjectFile& file = attempt.opened;

    const auto current = preview_of_open_file(file.file.get(), file.metadata, relative_path);
    if (!current) return std::unexpected(current.error());
    if (!current->can_edit) return std::unexpected("Only editable UTF-8 text files can be saved.");
    if (current->version != expected_version) {
        return std::unexpected("File changed on disk. Reload before saving.");
    }
    if (write_error != 0) return std::unexpected("Could not save file: " + os_error_text(write_error));

    Replaced replaced = replace_file(file, content);
    if (replaced.error != 0) {
        return std::unexpected("Could not save file: " + os_error_text(replaced.error));
    }
    int written = file.file.get();
    if (replaced.done) {
        written = replaced.file.get();
    } else if (const Status e = write_in_place(written, current->byte_length, content); e != 0) {
        return std::unexpected("Could not save file: " + os_error_text(e));
    }
    // The answer comes from the file just written, while it is still locked.
    struct stat metadata {};
    if (fstat(written, &metadata) != 0) {
        return std::unexpected("Could not read file metadata: " + os_error_text(errno));
    }
    return preview_of_open_file(written, metadata, relative_path);
}

}  // namespace tessarel::project
