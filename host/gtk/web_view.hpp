// The web view that shows the page: settings, and the rules that keep it on the app origin.
#pragma once

#include <webkit2/webkit2.h>

namespace tessarel::host::gtk {

struct ViewSetup {
    WebKitWebContext* context;
    WebKitUserContentManager* content;
    bool automation;  // driven by WebDriver
};

// A new view (floating reference) that shows only the page origin: navigation anywhere else (a
// link, window.open, a URL dropped on the window) is refused, and the context menu keeps only
// editing entries.
WebKitWebView* create_web_view(const ViewSetup& setup);

}  // namespace tessarel::host::gtk
