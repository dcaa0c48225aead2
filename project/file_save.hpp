// `write_file_text`: saves edited text over a project file if the file is still the one the page
// read, and answers the file as it now is.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "project/file_preview.hpp"

namespace tessarel::project {

// Checks the size, opens the file beneath the root and locks it, checks that it is still the
// editable text of `expected_version`, and writes `content` by replacing the file or in place
// (the rule is at the top of file_save.cpp). Saving through a symbolic link inside the project
// writes the link's target; the link stays a link.
std::expected<FilePreview, std::string> save_file_text(std::string_view root_path,
                                                       std::string_view relative_path,
                                                       std::string_view content,
                                                       std::string_view expected_version);

}  // namespace tessarel::project
