/*
 * Reads the head of an open file into a preview. It takes up to one byte past the cap through
 * positioned reads, rejects bytes that look binary, trims to the cap, turns the text into valid
 * UTF-8, picks the line separator and stamps a version token from the file's metadata.
 * build_file_preview opens the file through open_project_file and hands the descriptor and its one
 * metadata read to preview_of_open_file, which the save code also calls on a file it already holds
 * locked.
 */
#include "project/file_preview.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "project/os_error.hpp"
#include "project/io_seams.hpp"
#include "project/project_files.hpp"
#include "project/unique_fd.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::project {
namespace {

// One byte past the cap tells whether the file goes on.
constexpr std::size_t kReadLimit = kPreviewCap + 1;

// Counts 0x01–0x08 and 0x0E–0x1F; the zero byte is tested apart, while tab through carriage return
// (0x09–0x0D), 0x7F and all bytes above it are never counted.
bool is_counted_control(unsigned char b) {
    return (b >= 0x01 && b <= 0x08) || (b >= 0x0E && b <= 0x1F);
}

// Builds the digits least significant first, then reverses them; the do-while yields "0" for zero.
// std::to_string has no 128-bit overload.
std::string to_decimal(unsigned __int128 value) {
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Reads from the start up to kReadLimit bytes, however few bytes each read answers.
std::expected<std::string, std::string> read_head(int fd) {
    std::string bytes(kReadLimit, '\0');
    std::size_t filled = 0;
    // The read function is fetched once from a replaceable seam, so every read in this loop goes
    // through the same one.
    const auto read_at = seams::read_at.load();
    while (filled < kReadLimit) {
        // Each read names offset `filled` itself, so a short answer simply leaves the next read to
        // go on from there.
        const ssize_t n = read_at(fd, bytes.data() + filled, kReadLimit - filled,
                                  static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected("Could not read file: " + os_error_text(errno));
        // Zero bytes means end of file; e.g. a 10-byte file ends with filled 10 and a 10-byte
        // string.
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

std::string nanoseconds_of(const timespec& time) {
    // Seconds times 10^9 plus nanoseconds, in 128 bits so that no 64-bit seconds value can
    // overflow; e.g. {2, 5} gives "2000000005".
    return to_decimal(static_cast<unsigned __int128>(time.tv_sec) * 1'000'000'000u +
                      static_cast<unsigned __int128>(time.tv_nsec));
}

}  // namespace

bool looks_binary(std::string_view bytes) {
    if (bytes.empty()) return false;
    if (bytes.find('\0') != std::string_view::npos) return true;
    const auto controls = std::count_if(bytes.begin(), bytes.end(), [](char c) {
        return is_counted_control(static_cast<unsigned char>(c));
    });
    // Integer percent, rounded down: 9 controls in 100 bytes gives 9, over 8, binary; 89 in 1000
    // gives 8, not binary.
    return static_cast<std::size_t>(controls) * 100 / bytes.size() > 8;
}

std::string_view detect_line_separator(std::string_view text) {
    // Checked first so a CRLF file is not taken as CR-only; one CRLF anywhere wins over any lone
    // CR.
    if (text.find("\r\n") != std::string_view::npos) return "\r\n";
    if (text.find('\r') != std::string_view::npos) return "\r";
    return "\n";
}

std::expected<std::string, std::string> file_version(const struct stat& metadata) {
    // A negative seconds value would wrap in the unsigned conversion, so it is refused; a negative
    // change time is read as zero below instead.
    if (metadata.st_mtim.tv_sec < 0) {
        return std::unexpected("File modified time is before the Unix epoch.");
    }
    // The change time moves on every write and cannot be set back, so a rewrite that restores
    // the size and the modification time (cp -p, rsync -t, touch -r) still changes the token.
    const timespec changed =
        metadata.st_ctim.tv_sec < 0 ? timespec{0, 0} : metadata.st_ctim;
    // E.g. size 12, modification time {1, 0}, change time {1, 5} gives "12:1000000000:1000000005".
    return std::to_string(static_cast<std::uint64_t>(metadata.st_size)) + ":" +
           nanoseconds_of(metadata.st_mtim) + ":" + nanoseconds_of(changed);
}

std::expected<FilePreview, std::string> preview_of_open_file(int fd, const struct stat& metadata,
                                                             std::string_view relative_path) {
    auto bytes = read_head(fd);
    if (!bytes) return std::unexpected(bytes.error());
    if (looks_binary(*bytes)) return std::unexpected("Binary files cannot be previewed.");

    FilePreview preview;
    // Either test alone marks truncation, so a file that grew after the metadata read still counts
    // when the read returned the extra byte.
    preview.is_truncated =
        static_cast<std::uint64_t>(metadata.st_size) > kPreviewCap || bytes->size() > kPreviewCap;
    if (bytes->size() > kPreviewCap) bytes->resize(kPreviewCap);
    preview.content = to_valid_utf8(*bytes);
    preview.line_separator = detect_line_separator(preview.content);
    auto version = file_version(metadata);
    if (!version) return std::unexpected(version.error());
    preview.version = std::move(*version);
    // Checks the raw capped bytes, not the repaired content, so a file with invalid UTF-8 or a
    // truncated one is read-only; the save refuses both.
    preview.can_edit = !preview.is_truncated && is_valid_utf8(*bytes);
    // The full size on disk, not the length of content.
    preview.byte_length = static_cast<std::uint64_t>(metadata.st_size);
    preview.relative_path = std::string(relative_path);
    return preview;
}

std::expected<FilePreview, std::string> build_file_preview(std::string_view root_path,
                                                           std::string_view relative_path) {
    auto attempt =
        open_project_file(root_path, relative_path, O_RDONLY, "Only files can be previewed.");
    if (!attempt) return std::unexpected(attempt.error());
    if (attempt->open_error != 0) {
        return std::unexpected("Could not open file: " + os_error_text(attempt->open_error));
    }
    // The size and the modification time come from the one metadata read of the open file.
    const OpenProjectFile& file = attempt->opened;
    return preview_of_open_file(file.file.get(), file.metadata, relative_path);
}

}  // namespace tessarel::project
