// `write_file_text`: saves edited text over a project file if the file is still the one the page
// read, and answers the file as it now is.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "project/file_preview.hpp"

namespace tessarel::project {

// The new bytes go to a temporary file in the same folder, which is flushed to disk, given the
// old file's permission bits and renamed over the file's canonical path: a crash or a failed
// write leaves either the old or the new text, never a mix. Saving through a symbolic link
// inside the project replaces the link's target; the link stays a link.
std::expected<FilePreview, std::string> save_file_text(std::string_view root_path,
                                                       std::string_view relative_path,
                                                       std::string_view content,
                                                       std::string_view expected_version);

}  // namespace tessarel::project
