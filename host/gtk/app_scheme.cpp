#include "gtk/app_scheme.hpp"

#include <string>

#include "commands/compact_tree.hpp"
#include "config.hpp"
#include "gtk/scheme_response.hpp"
#ifndef TESSAREL_DEV_SERVER
#include "gtk/asset_scheme.hpp"
#endif

namespace tessarel::host::gtk {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& answers = *static_cast<bridge::AnswerStore*>(data);
    g_autoptr(GUri) uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) {
        fail_request(request, "The address is not valid.");
        return;
    }
    const char* host = g_uri_get_host(uri);
    if (host == nullptr || std::string_view(host) != config::app_host) {
        fail_request(request, "Only the app origin is served.");
        return;
    }
    const std::string_view path = g_uri_get_path(uri);
    if (path.starts_with(bridge::answer_path_prefix)) {
        auto answer = answers.take(path);
        if (!answer) {
            fail_request(request, "The answer is no longer available.");
            return;
        }
        const auto type = is_compact_tree(*answer) ? "application/octet-stream" : "application/json";
        finish_with_bytes(request, std::move(*answer), type, config::page_origin);
        return;
    }
#ifdef TESSAREL_DEV_SERVER
    fail_request(request, "Development builds take the page from the dev server.");
#else
    answer_page_file(request, path);
#endif
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, bridge::AnswerStore& answers) {
    const std::string scheme(config::app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request, &answers,
                                           nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessarel::host::gtk
