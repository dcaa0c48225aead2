/*
 * Answers page-file requests from the asset table built into the executable. The path is resolved
 * to an asset, and its content type comes from the asset's own path. Its bytes are sent as stored
 * when uncompressed_bytes yields them; otherwise they are decompressed into an owned buffer, and a
 * decompression error fails the request.
 */
#include "gtk/asset_scheme.hpp"

#include "assets/content_type.hpp"
#include "assets/decompress.hpp"
#include "assets/page_assets.hpp"
#include "gtk/scheme_response.hpp"

namespace tessarel::host::gtk {

void answer_page_file(WebKitURISchemeRequest* request, std::string_view path) {
    const auto* asset = assets::resolve_request(assets::page_assets, path);
    if (asset == nullptr) {
        fail_request(request, "The page is missing from this build.");
        return;
    }
    const auto type = assets::content_type(asset->path);
    if (const auto stored = assets::uncompressed_bytes(*asset)) {
        finish_with_static_bytes(request, *stored, type);
        return;
    }
    auto bytes = assets::decompress(*asset);
    if (!bytes) {
        fail_request(request, bytes.error());
        return;
    }
    finish_with_bytes(request, std::move(*bytes), type);
}

}  // namespace tessarel::host::gtk
