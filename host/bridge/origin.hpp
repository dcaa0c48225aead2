// Whether a URI belongs to an origin ("scheme://host[:port]"), compared exactly.
#pragma once

#include <string_view>

namespace tessarel::host::bridge {

// True when `uri` is `origin` itself or a path, query or fragment under it. "tessarel://app"
// accepts "tessarel://app/index.html" but not "tessarel://app.example/" or
// "tessarel://app@other/".
bool is_same_origin(std::string_view uri, std::string_view origin);

// True when `uri` is the app's page itself: `origin` followed by "/" or `entry_path`, with any
// query or fragment. Nothing else, not even another path of the same origin, is the page.
bool is_app_page(std::string_view uri, std::string_view origin, std::string_view entry_path);

}  // namespace tessarel::host::bridge
