// Host-to-page notices, the one path from the host to the page: a DOM event "tessarel:<name>" on
// the page's window, sent only while the view shows the app's own page. A notice either carries
// no data (the page asks the host for whatever it is about, so one that arrives before the page
// listens loses nothing; the page asks once at start as well) or carries one JSON text as the
// event's detail, which the page parses and checks itself.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tessarel::host::gtk {

// Called on the main thread. `name` is one of the host's own fixed words.
void post_page_event(WebKitWebView* view, std::string_view name, std::string_view json = {});

}  // namespace tessarel::host::gtk
