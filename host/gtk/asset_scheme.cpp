#include "gtk/asset_scheme.hpp"

#include <memory>

#include "assets/content_type.hpp"
#include "assets/decoded_ahead.hpp"
#include "assets/decompress.hpp"
#include "assets/page_assets.hpp"
#include "config.hpp"
#include "gtk/scheme_response.hpp"

namespace tessarel::host::gtk {
namespace {

// Lives until the process ends (its worker is joined then); only the main thread touches it.
std::unique_ptr<assets::DecodedAhead>& decoded_ahead() {
    static std::unique_ptr<assets::DecodedAhead> ahead;
    return ahead;
}

}  // namespace

void decode_start_files_ahead() {
    if (!decoded_ahead()) {
        decoded_ahead() = std::make_unique<assets::DecodedAhead>(assets::page_assets,
                                                                 config::entry_path);
    }
}

void answer_page_file(WebKitURISchemeRequest* request, std::string_view path) {
    const auto* asset = assets::resolve_request(assets::page_assets, path);
    if (asset == nullptr) {
        fail_request(request, "The page is missing from this build.");
        return;
    }
    std::optional<assets::DecodedAhead::Decoded> ready;
    if (decoded_ahead()) ready = decoded_ahead()->take(*asset);
    auto bytes = ready ? std::move(*ready) : assets::decompress(*asset);
    if (!bytes) {
        fail_request(request, bytes.error());
        return;
    }
    finish_with_bytes(request, std::move(*bytes), assets::content_type(asset->path));
}

}  // namespace tessarel::host::gtk
