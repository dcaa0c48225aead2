#include "gtk/page_events.hpp"

#include <string>

#include "bridge/origin.hpp"
#include "commands/json_text.hpp"
#include "config.hpp"

namespace tessarel::host::gtk {

void post_page_event(WebKitWebView* view, std::string_view name, std::string_view json) {
    if (view == nullptr) return;  // the window has closed
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr || !bridge::is_same_origin(uri, config::page_origin)) return;
    // Names are the host's own fixed words. The data travels as one string literal that the page
    // parses, so no part of it is ever run as script. Evaluated in the main frame's page world.
    std::string script = "window.dispatchEvent(new CustomEvent(\"tessarel:" + std::string(name) +
                         "\", {detail: ";
    script += json.empty() ? std::string("null") : json_string(json);
    script += "}));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tessarel::host::gtk
