/*
 * Tests DecodedAhead on the fixture store. The entry document and what it names come out once
 * each, with the same bytes decompress() gives. Other assets get nothing, and an entry that does
 * not exist decodes nothing. named_paths keeps only same-origin src and href values.
 */
#include "assets/decoded_ahead.hpp"

#include <gtest/gtest.h>

#include "assets/decompress.hpp"

namespace tessarel::host::assets {

extern const AssetTable fixture_assets;  // generated from tests/fixture

namespace {

// Shorthand for a fixture lookup that marks the test failed when the path is absent.
const Asset& asset(std::string_view path) {
    const auto* found = find_asset(fixture_assets, path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
}

TEST(DecodedAhead, HandsOutTheEntryAndTheFilesItNamesOnceEach) {
    DecodedAhead ahead(fixture_assets, "/index.html");
    // Asked for out of order and at once: each waits for the worker as needed.
    for (const auto path : {"/assets/logo.svg", "/index.html", "/assets/app-1a2b3c.js"}) {
        auto decoded = ahead.take(asset(path));
        ASSERT_TRUE(decoded.has_value()) << path;
        EXPECT_EQ(*decoded, decompress(asset(path))) << path;
        // A second take of the same asset is empty.
        EXPECT_FALSE(ahead.take(asset(path)).has_value()) << path << " handed out twice";
    }
    // Not named by the entry: the caller decodes it itself.
    EXPECT_FALSE(ahead.take(asset("/about.html")).has_value());
    EXPECT_FALSE(ahead.take(asset("/docs/index.html")).has_value());
}

TEST(DecodedAhead, WithoutItsEntryDecodesNothingAndNeverWaits) {
    DecodedAhead ahead(fixture_assets, "/missing.html");
    // With no such entry, nothing is decoded, so take returns empty even for the real entry
    // document.
    EXPECT_FALSE(ahead.take(asset("/index.html")).has_value());
    EXPECT_FALSE(ahead.take(asset("/assets/app-1a2b3c.js")).has_value());
}

TEST(DecodedAhead, NamedPathsAreTheSameOriginFilesOfSrcAndHref) {
    const struct {
        std::string_view html;
        std::vector<std::string_view> paths;
    } cases[] = {
        {R"(<script type="module" src="/assets/a.js"></script><link href="/assets/b.css">)",
         {"/assets/a.js", "/assets/b.css"}},
        {R"(<link href="/x.css?v=2"><img src="/y.png#top">)", {"/y.png", "/x.css"}},
        {R"(<link href="https://example.com/a.css"><script src="//cdn.example/b.js">)", {}},
        {R"(<a href="/">home</a><p data-src="/no.js">)", {}},
        {R"(<script src="/unterminated.js)", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(named_paths(c.html), c.paths) << c.html;
}

}  // namespace
}  // namespace tessarel::host::assets
