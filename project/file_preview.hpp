// `read_file_preview`: one project file read for the preview drawer, with the version token a
// later save must present.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tessarel::project {

// The most text a preview carries and the largest text a save accepts.
inline constexpr std::size_t kPreviewCap = 262144;

struct FilePreview {
    std::string relative_path;  // the argument, unchanged
    std::string content;        // at most kPreviewCap bytes, as valid UTF-8
    std::uint64_t byte_length = 0;
    bool is_truncated = false;
    std::string version;
    std::string_view line_separator;  // "\r\n", "\r" or "\n"
    bool can_edit = false;
};

// Opens the file beneath the project root (see project_files.hpp) and reads its preview.
std::expected<FilePreview, std::string> build_file_preview(std::string_view root_path,
                                                           std::string_view relative_path);

// A zero byte, or 9 percent or more control bytes (other than tab, line feed, vertical tab, form
// feed and carriage return).
bool looks_binary(std::string_view bytes);

// "\r\n" if the text holds that pair anywhere, else "\r" if it holds one, else "\n".
std::string_view detect_line_separator(std::string_view text);

// The preview of a file already open, with `metadata` from that open file.
std::expected<FilePreview, std::string> preview_of_open_file(int fd, const struct stat& metadata,
                                                             std::string_view relative_path);

// The size, ":", the modification time and ":" the change time, both in nanoseconds since 1970.
// Opaque to the page, compared whole; a token of the older two-part form never matches.
std::expected<std::string, std::string> file_version(const struct stat& metadata);

}  // namespace tessarel::project
