// The page's files from the asset store built into the executable.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tessarel::host::gtk {

// Starts decoding the entry document and the files it names on a worker thread, so that the
// first load finds them ready. Call once, early in the start; later calls do nothing.
void decode_start_files_ahead();

// Answers a request for `path` of the app origin with the page file it resolves to.
void answer_page_file(WebKitURISchemeRequest* request, std::string_view path);

}  // namespace tessarel::host::gtk
