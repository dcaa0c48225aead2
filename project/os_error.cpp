/*
 * Gives the standard library's system-category message for an error number.
 */
#include "project/os_error.hpp"

#include <system_error>

namespace tessarel::project {

std::string os_error_text(int error_number) {
    return std::system_category().message(error_number);
}

}  // namespace tessarel::project
