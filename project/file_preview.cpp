#include "project/file_preview.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "project/os_error.hpp"
#include "project/project_paths.hpp"
#include "project/unique_fd.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::project {
namespace {

// One byte past the cap tells whether the file goes on.
constexpr std::size_t kReadLimit = kPreviewCap + 1;

bool is_counted_control(unsigned char b) {
    return (b >= 0x01 && b <= 0x08) || (b >= 0x0E && b <= 0x1F);
}

std::string to_decimal(unsigned __int128 value) {
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Reads from the start up to kReadLimit bytes. O_NONBLOCK keeps a file swapped for a pipe after
// the metadata check from blocking the read forever.
std::expected<std::string, std::string> read_head(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::unexpected("Could not open file: " + os_error_text(errno));
    std::string bytes(kReadLimit, '\0');
    std::size_t filled = 0;
    while (filled < kReadLimit) {
        const ssize_t n = read(fd.get(), bytes.data() + filled, kReadLimit - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected("Could not read file: " + os_error_text(errno));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

bool looks_binary(std::string_view bytes) {
    if (bytes.empty()) return false;
    if (bytes.find('\0') != std::string_view::npos) return true;
    const auto controls = std::count_if(bytes.begin(), bytes.end(), [](char c) {
        return is_counted_control(static_cast<unsigned char>(c));
    });
    return static_cast<std::size_t>(controls) * 100 / bytes.size() > 8;
}

std::string_view detect_line_separator(std::string_view text) {
    if (text.find("\r\n") != std::string_view::npos) return "\r\n";
    if (text.find('\r') != std::string_view::npos) return "\r";
    return "\n";
}

std::expected<std::string, std::string> file_version(const struct stat& metadata) {
    const timespec modified = metadata.st_mtim;
    if (modified.tv_sec < 0) {
        return std::unexpected("File modified time is before the Unix epoch.");
    }
    const auto nanoseconds = static_cast<unsigned __int128>(modified.tv_sec) * 1'000'000'000u +
                             static_cast<unsigned __int128>(modified.tv_nsec);
    return std::to_string(static_cast<std::uint64_t>(metadata.st_size)) + ":" +
           to_decimal(nanoseconds);
}

std::expected<ProjectFile, std::string> open_project_file(std::string_view root_path,
                                                          std::string_view relative_path,
                                                          const char* not_a_file) {
    auto path = resolve_project_file(root_path, relative_path);
    if (!path) return std::unexpected(path.error());
    ProjectFile file{std::move(*path), {}};
    if (stat(file.path.c_str(), &file.metadata) != 0) {
        return std::unexpected("Could not read file metadata: " + os_error_text(errno));
    }
    if (!S_ISREG(file.metadata.st_mode)) return std::unexpected(not_a_file);
    return file;
}

std::expected<FilePreview, std::string> build_file_preview(std::string_view root_path,
                                                           std::string_view relative_path) {
    // The size and the modification time come from this one metadata read.
    const auto file = open_project_file(root_path, relative_path, "Only files can be previewed.");
    if (!file) return std::unexpected(file.error());
    const struct stat& metadata = file->metadata;

    auto bytes = read_head(file->path);
    if (!bytes) return std::unexpected(bytes.error());
    if (looks_binary(*bytes)) return std::unexpected("Binary files cannot be previewed.");

    FilePreview preview;
    preview.is_truncated =
        static_cast<std::uint64_t>(metadata.st_size) > kPreviewCap || bytes->size() > kPreviewCap;
    if (bytes->size() > kPreviewCap) bytes->resize(kPreviewCap);
    preview.content = to_valid_utf8(*bytes);
    preview.line_separator = detect_line_separator(preview.content);
    auto version = file_version(metadata);
    if (!version) return std::unexpected(version.error());
    preview.version = std::move(*version);
    preview.can_edit = !preview.is_truncated && is_valid_utf8(*bytes);
    preview.byte_length = static_cast<std::uint64_t>(metadata.st_size);
    preview.relative_path = std::string(relative_path);
    return preview;
}

}  // namespace tessarel::project
