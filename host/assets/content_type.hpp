// The content type of a page file, by its extension.
#pragma once

#include <string_view>

namespace tessarel::host::assets {

// "text/html" for ".html", "text/javascript" for ".js", "text/css" for ".css", and so on;
// "application/octet-stream" for anything unknown.
std::string_view content_type(std::string_view path);

}  // namespace tessarel::host::assets
