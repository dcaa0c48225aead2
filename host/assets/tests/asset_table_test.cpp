/*
 * Tests the fixture store against the files of the fixture directory. Every file is present under
 * "/" plus its relative path, with identical decoded bytes. Only the entry document and the two
 * files it names are held uncompressed. Lookups match keys exactly, requests resolve through a
 * fixed fallback order, and entries whose data or sizes disagree are reported.
 */
#include "assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/decompress.hpp"

namespace tessarel::host::assets {

extern const AssetTable fixture_assets;  // generated from tests/fixture

namespace {

const std::filesystem::path fixture_dir = TESSAREL_ASSET_FIXTURE;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Reads the whole file in binary mode through its buffer, so the bytes compare exactly with
    // the decoded entries.
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(AssetTable, StoresEveryFileUnderItsUrlPath) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture_dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string key = "/";
        // The key is "/" plus the path relative to the fixture, with forward slashes from
        // generic_string(): <fixture>/assets/logo.svg becomes "/assets/logo.svg".
        key += entry.path().lexically_relative(fixture_dir).generic_string();
        const auto* asset = find_asset(fixture_assets, key);
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_EQ(asset->path, key);
        EXPECT_EQ(decompress(*asset), read_file(entry.path())) << key;
    }
    // The count pins the fixture at seven regular files, so adding or removing a file there means
    // changing this number.
    EXPECT_EQ(files, 7);
}

TEST(AssetTable, HoldsTheEntryDocumentAndTheFilesItNamesUncompressed) {
    for (const std::string_view key :
         {"/index.html", "/assets/app-1a2b3c.js", "/assets/style-4d5e6f.css"}) {
        const auto* asset = find_asset(fixture_assets, key);
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_FALSE(asset->compressed) << key;
        const auto bytes = uncompressed_bytes(*asset);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_EQ(bytes->data(), asset->data) << key;  // the store's own bytes, not a copy
        const std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        EXPECT_EQ(text, read_file(fixture_dir / key.substr(1))) << key;
    }
    // Not named by the entry document (the about page only through another origin's address).
    for (const std::string_view key : {"/about.html", "/assets/logo.svg", "/docs/index.html"}) {
        const auto* asset = find_asset(fixture_assets, key);
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_TRUE(asset->compressed) << key;
        EXPECT_FALSE(uncompressed_bytes(*asset).has_value()) << key;
    }
}

// No case folding, trailing slash, prefix match or added extension: each of these near misses
// finds nothing.
TEST(AssetTable, FindsOnlyExactKeys) {
    for (const std::string_view path :
         {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/about",
          "/assets/app-1a2b3c.j", "/assets/app-1a2b3c.jsx", "/assets/", "/docs"}) {
        EXPECT_EQ(find_asset(fixture_assets, path), nullptr) << path;
    }
    // The two-argument lookup joins path and suffix before matching: "/about" + ".html" and
    // "/about." + "html" both find "/about.html", while "/about" + ".htm" finds nothing.
    ASSERT_NE(find_asset(fixture_assets, "/about", ".html"), nullptr);
    EXPECT_EQ(find_asset(fixture_assets, "/about", ".html")->path, "/about.html");
    EXPECT_EQ(find_asset(fixture_assets, "/about.", "html"),
              find_asset(fixture_assets, "/about.html"));
    EXPECT_EQ(find_asset(fixture_assets, "/about", ".htm"), nullptr);
}

// Query and fragment are dropped first. "/about" has no entry of its own, so "/about.html"
// answers, and "/docs" and "/docs/" fall through to "/docs/index.html". Anything still unmatched,
// including "/ABOUT" and a missing script, gets the entry document.
TEST(ResolveRequest, TriesThePathThenHtmlThenIndexThenTheEntryDocument) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/about.html", "/about.html"},
        {"/about", "/about.html"},
        {"/about?tab=2", "/about.html"},
        {"/about#team", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/docs/index", "/docs/index.html"},
        {"/assets/app-1a2b3c.js", "/assets/app-1a2b3c.js"},
        {"/assets/app-1a2b3c.js?v=1", "/assets/app-1a2b3c.js"},
        {"/assets/missing-9z9z9z.js", "/index.html"},
        {"/assets/", "/index.html"},
        {"/settings/profile", "/index.html"},
        {"/ABOUT", "/index.html"},
        {"/../index.html", "/index.html"},
    };
    for (const auto& [request, expected] : cases) {
        const auto* asset = resolve_request(fixture_assets, request);
        ASSERT_NE(asset, nullptr) << request;
        EXPECT_EQ(asset->path, expected) << request;
    }
}

TEST(ResolveRequest, WithoutAnEntryDocumentNothingAnswers) {
    // With a table built empty there is no entry document to fall back to, so even "/" resolves to
    // null.
    EXPECT_EQ(resolve_request(AssetTable{{}, 0}, "/"), nullptr);
}

TEST(Decompress, ReportsDataThatIsNotTheBrotliStreamItClaims) {
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
    const auto damaged = decompress(Asset{"/assets/app.js", garbage, sizeof garbage, 10});
    ASSERT_FALSE(damaged.has_value());
    // The message names the path the entry was given.
    EXPECT_EQ(damaged.error(), "The page file /assets/app.js is damaged.");

    // A size that disagrees with the data, whether the entry is compressed or not.
    for (const std::string_view key : {"/index.html", "/about.html"}) {
        const auto* asset = find_asset(fixture_assets, key);
        ASSERT_NE(asset, nullptr) << key;
        auto wrong_size = *asset;
        // Lowering original_size by one makes the uncompressed "/index.html" fail the size check.
        // The compressed "/about.html" then decodes to one byte more than its buffer. Both
        // functions refuse either entry.
        wrong_size.original_size -= 1;
        EXPECT_FALSE(decompress(wrong_size).has_value()) << key;
        EXPECT_FALSE(uncompressed_bytes(wrong_size).has_value()) << key;
    }
}

}  // namespace
}  // namespace tessarel::host::assets
