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
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(AssetTable, StoresEveryFileUnderItsUrlPathCompressed) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture_dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string key = "/";
        key += entry.path().lexically_relative(fixture_dir).generic_string();
        const auto* asset = find_asset(fixture_assets, key);
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_EQ(asset->path, key);
        EXPECT_EQ(decompress(*asset), read_file(entry.path())) << key;
    }
    EXPECT_EQ(files, 7);
}

TEST(AssetTable, FindsOnlyExactKeys) {
    for (const std::string_view path :
         {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/about",
          "/assets/app-1a2b3c.j", "/assets/app-1a2b3c.jsx", "/assets/", "/docs"}) {
        EXPECT_EQ(find_asset(fixture_assets, path), nullptr) << path;
    }
    ASSERT_NE(find_asset(fixture_assets, "/about", ".html"), nullptr);
    EXPECT_EQ(find_asset(fixture_assets, "/about", ".html")->path, "/about.html");
    EXPECT_EQ(find_asset(fixture_assets, "/about.", "html"),
              find_asset(fixture_assets, "/about.html"));
    EXPECT_EQ(find_asset(fixture_assets, "/about", ".htm"), nullptr);
}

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
    EXPECT_EQ(resolve_request(AssetTable{{}, 0}, "/"), nullptr);
}

TEST(Decompress, ReportsDataThatIsNotTheBrotliStreamItClaims) {
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
    const auto damaged = decompress(Asset{"/assets/app.js", garbage, sizeof garbage, 10});
    ASSERT_FALSE(damaged.has_value());
    EXPECT_EQ(damaged.error(), "The page file /assets/app.js is damaged.");

    const auto* index = find_asset(fixture_assets, "/index.html");
    ASSERT_NE(index, nullptr);
    auto wrong_size = *index;
    wrong_size.original_size -= 1;
    EXPECT_FALSE(decompress(wrong_size).has_value());
}

}  // namespace
}  // namespace tessarel::host::assets
