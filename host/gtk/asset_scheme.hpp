// The page's files from the asset store built into the executable.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tessarel::host::gtk {

// Answers a request for `path` of the app origin with the page file it resolves to.
void answer_page_file(WebKitURISchemeRequest* request, std::string_view path);

}  // namespace tessarel::host::gtk
