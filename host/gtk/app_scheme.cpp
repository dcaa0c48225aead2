/*
 * Serves the app scheme for the web view. answer_request parses each request address, refuses any
 * host but the app host, and splits paths under the answer prefix from page files. Answer paths
 * are taken from the AnswerStore given at registration, either whole or as a byte range from a
 * from/to query, and are typed by whether the answer is a compact tree. Other paths go to the
 * built-in page files, or are refused in dev-server builds. register_app_scheme ties
 * answer_request to the context and marks the scheme secure and CORS-enabled.
 */
#include "gtk/app_scheme.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "commands/compact_tree.hpp"
#include "config.hpp"
#include "gtk/scheme_response.hpp"
#ifndef TESSAREL_DEV_SERVER
#include "gtk/asset_scheme.hpp"
#endif

namespace tessarel::host::gtk {
namespace {

// Bounds exactly as read from the query; this file never compares them, so take_piece receives
// them unchanged.
struct PieceRange {
    std::size_t from;
    std::size_t to;
};

// Reads the whole string as an unsigned decimal into size_t. Null, empty, signed, trailing or
// out-of-range text gives nullopt: "42" gives 42, while "42x" and "-1" give nullopt.
std::optional<std::size_t> decimal(const char* text) {
    if (text == nullptr) return std::nullopt;
    const std::string_view digits(text);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check rejects input where from_chars stopped early on trailing characters.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

// The piece a query "from=N&to=M" asks for; nullopt for no query (the whole answer), an error
// for a query that is not such a range.
std::expected<std::optional<PieceRange>, std::string> piece_range(GUri* uri) {
    const char* query = g_uri_get_query(uri);
    if (query == nullptr) return std::nullopt;
    // params is null when the query cannot be parsed. That case is refused below together with
    // wrong counts.
    g_autoptr(GHashTable) params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
    const auto param = [&](const char* name) {
        return decimal(static_cast<const char*>(g_hash_table_lookup(params, name)));
    };
    // Exactly two keys are required, so a query with an extra key, or with only one of from and
    // to, is refused.
    if (params == nullptr || g_hash_table_size(params) != 2) {
        return std::unexpected("The answer's part is not a range of bytes.");
    }
    const auto from = param("from");
    const auto to = param("to");
    if (!from || !to) return std::unexpected("The answer's part is not a range of bytes.");
    return PieceRange{*from, *to};
}

// Compact-tree answers are binary and go out as octet-stream; every other stored answer is JSON.
const char* answer_type(std::string_view answer) {
    return is_compact_tree(answer) ? "application/octet-stream" : "application/json";
}

// Runs once for each request on the scheme; data is the AnswerStore passed at registration. Each
// branch finishes or fails the request, then returns.
void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& answers = *static_cast<bridge::AnswerStore*>(data);
    g_autoptr(GUri) uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) {
        fail_request(request, "The address is not valid.");
        return;
    }
    const char* host = g_uri_get_host(uri);
    // Any other host on this scheme is refused before its path is looked at.
    if (host == nullptr || std::string_view(host) != config::app_host) {
        fail_request(request, "Only the app origin is served.");
        return;
    }
    const std::string_view path = g_uri_get_path(uri);
    if (path.starts_with(bridge::answer_path_prefix)) {
        const auto range = piece_range(uri);
        if (!range) {
            fail_request(request, range.error());
            return;
        }
        // A range asks for part of an answer. The piece carries the whole answer, so the type is
        // judged on the full text rather than on the slice.
        if (*range) {
            auto piece = answers.take_piece(path, (*range)->from, (*range)->to);
            if (!piece) {
                fail_request(request, piece.error());
                return;
            }
            const auto* type = answer_type(*piece->answer);
            finish_with_piece(request, std::move(*piece), type, config::page_origin);
            return;
        }
        // With no query the whole answer is taken. Per the header each answer is handed out once,
        // so a repeat fetch ends up in the failure below.
        auto answer = answers.take(path);
        if (!answer) {
            fail_request(request, "The answer is no longer available.");
            return;
        }
        const auto* type = answer_type(*answer);
        finish_with_bytes(request, std::move(*answer), type, config::page_origin);
        return;
    }
#ifdef TESSAREL_DEV_SERVER
    fail_request(request, "Development builds take the page from the dev server.");
#else
    // Every path outside the answer prefix is treated as a page file.
    answer_page_file(request, path);
#endif
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, bridge::AnswerStore& answers) {
    const std::string scheme(config::app_scheme);
    // &answers is the handler's data and has no destroy notify, so the store must outlive the
    // context.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request, &answers,
                                           nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessarel::host::gtk
