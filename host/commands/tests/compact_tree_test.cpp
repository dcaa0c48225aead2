// The compact tree the window's page reads: header, lengths in UTF-16 units, child counts and the
// text, for the same tree the JSON answer describes.
#include "commands/compact_tree.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tessarel::host {
namespace {

using project::kNoFolder;
using project::ProjectTree;
using project::TreeEntry;
using project::TreeFolder;

TreeFolder folder_of(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    TreeFolder folder;
    for (const auto& [name, index] : entries) {
        folder.entries.push_back(TreeEntry{static_cast<std::uint32_t>(folder.names.size()),
                                           static_cast<std::uint32_t>(name.size()), index});
        folder.names += name;
    }
    return folder;
}

std::vector<std::uint32_t> words(const std::string& bytes, std::size_t first, std::size_t count) {
    std::vector<std::uint32_t> out(count);
    std::memcpy(out.data(), bytes.data() + first * 4, count * 4);
    return out;
}

TEST(CompactTree, ListsEntriesDepthFirstWithUtf16LengthsAndChildCounts) {
    ProjectTree tree;
    tree.root_path = "/p/\xC3\xA9";  // é: 2 bytes, 1 unit
    tree.folders.push_back(folder_of({{"src", 1}, {"z\xF0\x9F\x98\x80", kNoFolder}}));  // z😀
    tree.folders.push_back(folder_of({{"empty", 2}, {"m\xC3\xA4in.c", kNoFolder}}));
    tree.folders.push_back(folder_of({}));

    const auto bytes = compact_tree_bytes(tree);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(is_compact_tree(*bytes));
    const std::string text = "/p/\xC3\xA9srcemptym\xC3\xA4in.cz\xF0\x9F\x98\x80";
    EXPECT_EQ(bytes->substr(0, 4), "TSRT");
    EXPECT_EQ(words(*bytes, 1, 5),
              (std::vector<std::uint32_t>{1, 4, 4, static_cast<std::uint32_t>(text.size()), 0}));
    EXPECT_EQ(words(*bytes, 6, 4), (std::vector<std::uint32_t>{3, 5, 6, 3}));
    EXPECT_EQ(words(*bytes, 10, 4), (std::vector<std::uint32_t>{2, 0, compact_tree_file,
                                                                compact_tree_file}));
    EXPECT_EQ(bytes->size() % 4, 0u);
    EXPECT_EQ(bytes->substr(14 * 4, text.size()), text);
    EXPECT_EQ(bytes->substr(14 * 4 + text.size()), std::string(bytes->size() - 56 - text.size(), '\0'));
}

TEST(CompactTree, UnreadableFoldersFollowTheTextWithTheirEntryIndexAndReason) {
    ProjectTree tree;
    tree.root_path = "/p";
    tree.folders.push_back(folder_of({{"a", 1}, {"b", 2}}));
    tree.folders.push_back(folder_of({}));
    tree.folders.push_back(folder_of({}));
    tree.folders[2].read_error = "Permission denied";

    const auto bytes = compact_tree_bytes(tree);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(words(*bytes, 1, 5), (std::vector<std::uint32_t>{1, 2, 2, 4, 1}));
    // Header 6 words, 2 lengths, 2 counts, text "/pab" in 1 word: the pair starts at word 11.
    EXPECT_EQ(words(*bytes, 11, 2), (std::vector<std::uint32_t>{1, 17}));
    EXPECT_EQ(bytes->substr(13 * 4, 17), "Permission denied");
    EXPECT_EQ(bytes->size(), 13 * 4 + 20u);
}

TEST(CompactTree, EmptyProjectHasOnlyTheRoot) {
    ProjectTree tree;
    tree.root_path = "/";
    tree.folders.push_back(folder_of({}));
    const auto bytes = compact_tree_bytes(tree);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(words(*bytes, 1, 5), (std::vector<std::uint32_t>{1, 0, 1, 1, 0}));
    EXPECT_EQ(bytes->size(), 28u);
    EXPECT_FALSE(is_compact_tree("[]"));
    EXPECT_FALSE(is_compact_tree(R"("TSRT")"));
}

}  // namespace
}  // namespace tessarel::host
