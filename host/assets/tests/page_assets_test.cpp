// The store generated from the real page build.
#include "assets/page_assets.hpp"

#include <gtest/gtest.h>

#include <set>

#include "assets/decompress.hpp"

namespace tessarel::host::assets {
namespace {

TEST(PageAssets, EveryEntryIsFoundUnderItsOwnKey) {
    int entries = 0;
    for (const auto& slot : page_assets.slots) {
        if (slot.data == nullptr) continue;
        ++entries;
        EXPECT_EQ(find_asset(page_assets, slot.path), &slot) << slot.path;
        EXPECT_TRUE(decompress(slot).has_value()) << slot.path;
    }
    EXPECT_GE(entries, 3);  // the entry document, the main script and the stylesheet
}

TEST(PageAssets, EntryDocumentMountsTheWorkspaceFromAssets) {
    const auto* entry = resolve_request(page_assets, "/");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path, "/index.html");
    const auto html = decompress(*entry).value();
    EXPECT_NE(html.find("<title>Tessarel</title>"), std::string::npos);
    EXPECT_NE(html.find(R"(id="root")"), std::string::npos);
    EXPECT_NE(html.find(R"(<script type="module" crossorigin src="/assets/)"), std::string::npos)
        << html;
    const auto stylesheet = html.find(R"(rel="stylesheet" crossorigin href="/assets/)");
    ASSERT_NE(stylesheet, std::string::npos) << html;

    // The referenced script and stylesheet are entries themselves, held uncompressed like the
    // document (every start waits for them); all other files are compressed.
    EXPECT_FALSE(entry->compressed);
    std::set<std::string_view> uncompressed = {"/index.html"};
    for (const std::string_view attribute : {R"(src=")", R"(href=")"}) {
        const auto start = html.find(attribute) + attribute.size();
        const auto path = html.substr(start, html.find('"', start) - start);
        const auto* named = find_asset(page_assets, path);
        ASSERT_NE(named, nullptr) << path;
        EXPECT_FALSE(named->compressed) << path;
        uncompressed.insert(named->path);
    }
    for (const auto& slot : page_assets.slots) {
        if (slot.data == nullptr) continue;
        EXPECT_EQ(slot.compressed, !uncompressed.contains(slot.path)) << slot.path;
    }
}

}  // namespace
}  // namespace tessarel::host::assets
