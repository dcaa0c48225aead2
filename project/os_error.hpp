// The operating system's standard description of an error number.
#pragma once

#include <string>

namespace tessarel::project {

// For example "No such file or directory" for ENOENT.
std::string os_error_text(int error_number);

}  // namespace tessarel::project
