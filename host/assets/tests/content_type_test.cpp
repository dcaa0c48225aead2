/*
 * Checks content_type against sample paths. Only the extension of the last path segment counts,
 * compared without regard to case, and anything without a known final extension is
 * application/octet-stream.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::assets {
namespace {

TEST(ContentType, FollowsTheExtension) {
    // "/assets.js/README" has no extension in its last segment. "/assets/.js" counts as a script,
    // "app.js.map" takes ".map", and ".gz" is not a known type.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-1a2b.js", "text/javascript"},
        {"/assets/style-3c4d.css", "text/css"},
        {"/assets/data.json", "application/json"},
        {"/assets/logo.svg", "image/svg+xml"},
        {"/assets/icon.PNG", "image/png"},
        {"/assets/inter.woff2", "font/woff2"},
        {"/assets/onig.wasm", "application/wasm"},
        {"/assets/archive.tar.gz", "application/octet-stream"},
        {"/assets/README", "application/octet-stream"},
        {"/assets.js/README", "application/octet-stream"},
        {"/assets/.js", "text/javascript"},
        {"/assets/app.js.map", "application/json"},
        {"/", "application/octet-stream"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(content_type(path), expected) << path;
    }
}

}  // namespace
}  // namespace tessarel::host::assets
