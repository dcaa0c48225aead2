/*
 * Compares a URI with an origin by prefix plus a boundary character. It compares with the app page
 * by the path that remains once query and fragment are cut off.
 */
#include "bridge/origin.hpp"

namespace tessarel::host::bridge {

bool is_same_origin(std::string_view uri, std::string_view origin) {
    // An empty origin matches nothing.
    if (origin.empty() || !uri.starts_with(origin)) return false;
    const auto rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_app_page(std::string_view uri, std::string_view origin, std::string_view entry_path) {
    if (!is_same_origin(uri, origin)) return false;
    auto path = uri.substr(origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    return path == "/" || path == entry_path;
}

}  // namespace tessarel::host::bridge
