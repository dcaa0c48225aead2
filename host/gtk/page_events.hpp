// Host-to-page notices: a DOM event "tessarel:<name>" on the page's window. They carry no data;
// the page asks the host for whatever the notice is about, so a notice that arrives before the
// page listens loses nothing (the page asks once at start as well).
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tessarel::host::gtk {

void post_page_event(WebKitWebView* view, std::string_view name);

}  // namespace tessarel::host::gtk
