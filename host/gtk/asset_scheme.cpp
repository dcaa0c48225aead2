#include "gtk/asset_scheme.hpp"

#include <string>

#include "assets/content_type.hpp"
#include "assets/decompress.hpp"
#include "assets/page_assets.hpp"
#include "config.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tessarel::host::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
}

// The bytes move into a GBytes without a copy.
GBytes* bytes_of(std::string&& text) {
    auto* owned = new std::string(std::move(text));
    return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                      [](gpointer data) { delete static_cast<std::string*>(data); },
                                      owned);
}

void answer_asset(WebKitURISchemeRequest* request, gpointer) {
    g_autoptr(GUri) uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) {
        fail(request, "The address is not valid.");
        return;
    }
    const char* host = g_uri_get_host(uri);
    if (host == nullptr || std::string_view(host) != config::app_host) {
        fail(request, "Only the app origin is served.");
        return;
    }
    const auto* asset = assets::resolve_request(assets::page_assets, g_uri_get_path(uri));
    if (asset == nullptr) {
        fail(request, "The page is missing from this build.");
        return;
    }
    auto bytes = assets::decompress(*asset);
    if (!bytes) {
        fail(request, bytes.error());
        return;
    }
    const auto length = static_cast<gint64>(bytes->size());
    g_autoptr(GBytes) body = bytes_of(std::move(*bytes));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(body));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
    const std::string type(assets::content_type(asset->path));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    // The page's fetch() sees these as the answer's headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    soup_message_headers_set_content_length(headers, length);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    const std::string scheme(config::app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_asset, nullptr, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessarel::host::gtk
