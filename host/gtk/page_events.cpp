#include "gtk/page_events.hpp"

#include <string>

namespace tessarel::host::gtk {

void post_page_event(WebKitWebView* view, std::string_view name) {
    // Names are the host's own fixed words; nothing from outside goes into the script.
    const std::string script =
        "window.dispatchEvent(new Event(\"tessarel:" + std::string(name) + "\"));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace tessarel::host::gtk
