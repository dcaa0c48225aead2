#include "project/file_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "project/os_error.hpp"
#include "project/project_paths.hpp"
#include "project/unique_fd.hpp"

namespace tessarel::project {
namespace {

std::string folder_of(const std::string& canonical_path) {
    const auto slash = canonical_path.rfind('/');
    return slash == 0 ? "/" : canonical_path.substr(0, slash);
}

// Writes `content` to a new temporary file beside `path` and moves it over `path`. Answers the
// error number of the first step that failed; the temporary file never outlives a failure.
int replace_file(const std::string& path, const struct stat& old, std::string_view content) {
    // A file the user may not write stays refused, even though its folder would allow the rename.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    const std::string folder = folder_of(path);
    std::string temp = join_path(folder, ".tessarel-save-XXXXXX");
    const UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return errno;

    const auto fail = [&](int error) {
        unlink(temp.c_str());
        return error;
    };
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = write(fd.get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        done += static_cast<std::size_t>(n);
    }
    // Keep the owner where allowed (a save by root must not take the file over), then the mode.
    if (fchown(fd.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) return fail(errno);
    if (fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno);
    if (fsync(fd.get()) != 0) return fail(errno);
    if (rename(temp.c_str(), path.c_str()) != 0) return fail(errno);

    // Make the rename itself durable.
    const UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) fsync(dir.get());
    return 0;
}

}  // namespace

std::expected<FilePreview, std::string> save_file_text(std::string_view root_path,
                                                       std::string_view relative_path,
                                                       std::string_view content,
                                                       std::string_view expected_version) {
    if (content.size() > kPreviewCap) {
        return std::unexpected("Edited files must stay under the preview size limit.");
    }
    const auto current = build_file_preview(root_path, relative_path);
    if (!current) return std::unexpected(current.error());
    if (!current->can_edit) return std::unexpected("Only editable UTF-8 text files can be saved.");
    if (current->version != expected_version) {
        return std::unexpected("File changed on disk. Reload before saving.");
    }

    const auto file = open_project_file(root_path, relative_path, "Only files can be edited.");
    if (!file) return std::unexpected(file.error());

    if (const int error = replace_file(file->path, file->metadata, content); error != 0) {
        return std::unexpected("Could not save file: " + os_error_text(error));
    }
    return build_file_preview(root_path, relative_path);
}

}  // namespace tessarel::project
