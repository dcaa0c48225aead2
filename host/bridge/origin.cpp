#include "bridge/origin.hpp"

namespace tessarel::host::bridge {

bool is_same_origin(std::string_view uri, std::string_view origin) {
    if (origin.empty() || !uri.starts_with(origin)) return false;
    const auto rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tessarel::host::bridge
