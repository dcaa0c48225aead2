/*
 * Builds responses to WebKit custom-scheme requests from three kinds of body: a moved string, a
 * stored answer piece, or bytes that live as long as the program. Each is wrapped in a GBytes
 * whose free function, where it has one, releases the owner once the web view is done reading. All
 * three end in one path that sets status 200, the content type on the response and as a header,
 * the content length, an optional cross-origin allowance and, for HTML, the page's content
 * security policy.
 */
#include "gtk/scheme_response.hpp"

#include "config.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tessarel::host::gtk {
namespace {

// The string moves to the heap and the GBytes points into its buffer. The free function deletes
// the string, so the bytes stay valid while any reference to the GBytes lives.
GBytes* bytes_of(std::string&& text) {
    auto* owned = new std::string(std::move(text));
    return g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        owned);
}

void finish_with_body(WebKitURISchemeRequest* request, GBytes* body, std::string_view content_type,
                      std::string_view allow_origin) {
    // Taken from the GBytes, so the stream length and the Content-Length header always agree.
    const auto length = static_cast<gint64>(g_bytes_get_size(body));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(body));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    soup_message_headers_set_content_length(headers, length);
    if (!allow_origin.empty()) {
        soup_message_headers_replace(headers, "Access-Control-Allow-Origin",
                                     std::string(allow_origin).c_str());
    }
    // Matches "text/html" with or without a charset suffix.
    if (content_type.starts_with("text/html")) {
        const std::string policy(config::page_content_security_policy);
        soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void finish_with_bytes(WebKitURISchemeRequest* request, std::string&& bytes,
                       std::string_view content_type, std::string_view allow_origin) {
    // This local reference is dropped at scope end; the memory input stream holds its own.
    g_autoptr(GBytes) body = bytes_of(std::move(bytes));
    finish_with_body(request, body, content_type, allow_origin);
}

void finish_with_piece(WebKitURISchemeRequest* request, bridge::AnswerPiece piece,
                       std::string_view content_type, std::string_view allow_origin) {
    const auto bytes = piece.bytes();
    // The piece moves to the heap, and the GBytes free function deletes it when the last reference
    // goes.
    auto* owner = new bridge::AnswerPiece(std::move(piece));
    g_autoptr(GBytes) body = g_bytes_new_with_free_func(
        bytes.data(), bytes.size(),
        [](gpointer data) { delete static_cast<bridge::AnswerPiece*>(data); }, owner);
    finish_with_body(request, body, content_type, allow_origin);
}

void finish_with_static_bytes(WebKitURISchemeRequest* request, std::span<const unsigned char> bytes,
                              std::string_view content_type) {
    // No free function: the bytes are never released.
    g_autoptr(GBytes) body = g_bytes_new_static(bytes.data(), bytes.size());
    finish_with_body(request, body, content_type, {});
}

void fail_request(WebKitURISchemeRequest* request, const std::string& message) {
    // Every failure reaches the page as a not-found I/O error, whatever the message says.
    g_autoptr(GError) error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
}

}  // namespace tessarel::host::gtk
