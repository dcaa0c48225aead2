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

// Packs the names back to back in one string; each entry holds its byte offset into it, its byte
// length and its subfolder's index, with kNoFolder marking a file.
TreeFolder folder_of(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    TreeFolder folder;
    for (const auto& [name, index] : entries) {
        folder.entries.push_back(TreeEntry{static_cast<std::uint32_t>(folder.names.size()),
                                           static_cast<std::uint32_t>(name.size()), index});
        folder.names += name;
    }
    return folder;
}

// memcpy reads `count` words starting at word `first` in host order, which matches the
// little-endian format only on a little-endian host.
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
    // The root text comes first, then the names depth-first: src, its entries empty and mäin.c,
    // and only then the root's second entry, z😀.
    const std::string text = "/p/\xC3\xA9srcemptym\xC3\xA4in.cz\xF0\x9F\x98\x80";
    EXPECT_EQ(bytes->substr(0, 4), "TSRT");
    // The header holds version 2 and 4 entries. The root "/p/é" is 4 UTF-16 units, since é is one
    // unit in two bytes, and there are no unreadable folders or bad names.
    EXPECT_EQ(words(*bytes, 1, 6),
              (std::vector<std::uint32_t>{2, 4, 4, static_cast<std::uint32_t>(text.size()), 0, 0}));
    // The name lengths in UTF-16 units: src is 3, empty 5, mäin.c 6, and z😀 3 because U+1F600
    // takes a surrogate pair.
    EXPECT_EQ(words(*bytes, 7, 4), (std::vector<std::uint32_t>{3, 5, 6, 3}));
    // The child counts: src holds 2 entries, empty holds 0, and both files carry the file marker.
    EXPECT_EQ(words(*bytes, 11, 4), (std::vector<std::uint32_t>{2, 0, compact_tree_file,
                                                                compact_tree_file}));
    EXPECT_EQ(bytes->size() % 4, 0u);
    EXPECT_EQ(bytes->substr(15 * 4, text.size()), text);
    // The 25 text bytes end at byte 85 and are padded to 88 with three zeros; with U and B both 0
    // nothing else follows.
    EXPECT_EQ(bytes->substr(15 * 4 + text.size()), std::string(bytes->size() - 60 - text.size(), '\0'));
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
    // The root "/p" is 2 units and the text "/pab" 4 bytes; one folder could not be read.
    EXPECT_EQ(words(*bytes, 1, 6), (std::vector<std::uint32_t>{2, 2, 2, 4, 1, 0}));
    // Header 7 words, 2 lengths, 2 counts, text "/pab" in 1 word: the pair starts at word 12.
    EXPECT_EQ(words(*bytes, 12, 2), (std::vector<std::uint32_t>{1, 17}));
    // The pair {1, 17} points at entry 1, "b", which is folder 2, and its reason is 17 bytes long.
    EXPECT_EQ(bytes->substr(14 * 4, 17), "Permission denied");
    // The 17 reason bytes are padded to 20.
    EXPECT_EQ(bytes->size(), 14 * 4 + 20u);
}

TEST(CompactTree, NamesThatAreNotUtf8ComeLastAsCodeUnitsWithLoneSurrogates) {
    ProjectTree tree;
    tree.root_path = "/p";
    // bad<FF>.txt, bad<FE>.txt and a real bad\uFFFD.txt stay three different names; a folder
    // named d<E9> (Latin-1) holds a valid name; <F0 9F 98> is a cut-off four-byte sequence.
    tree.folders.push_back(folder_of({{"d\xE9", 1},
                                      {"bad\xFF.txt", kNoFolder},
                                      {"bad\xFE.txt", kNoFolder},
                                      {"bad\xEF\xBF\xBD.txt", kNoFolder},
                                      {"\xF0\x9F\x98\xF0\x9F\x98\x80", kNoFolder}}));
    tree.folders.push_back(folder_of({{"ok", kNoFolder}}));

    const auto bytes = compact_tree_bytes(tree);
    ASSERT_TRUE(bytes);
    const std::string text = "/pokbad\xEF\xBF\xBD.txt";
    EXPECT_EQ(words(*bytes, 1, 6),
              (std::vector<std::uint32_t>{2, 6, 2, static_cast<std::uint32_t>(text.size()), 0, 4}));
    // Entries in answer order: d<E9>, ok, bad<FF>.txt, bad<FE>.txt, bad\uFFFD.txt, the cut one.
    EXPECT_EQ(words(*bytes, 7, 6), (std::vector<std::uint32_t>{0, 2, 0, 0, 8, 0}));
    // The text starts after 7 header words, 6 lengths and 6 counts, at word 19.
    EXPECT_EQ(bytes->substr(19 * 4, text.size()), text);
    // 14 text bytes round up to 4 words, so the pairs start at word 23.
    const std::size_t pairs = 19 + (text.size() + 3) / 4;
    // Entry 0 is d<E9> with 2 units. Entries 2 and 3 have 8 units each. Entry 5 has 5 units: three
    // lone surrogates for the cut bytes plus a pair for 😀. Entry 1, ok, is d<E9>'s child.
    EXPECT_EQ(words(*bytes, pairs, 8), (std::vector<std::uint32_t>{0, 2, 2, 8, 3, 8, 5, 5}));
    // Each ill-formed byte becomes its own unit, 0xDC00 plus the byte, which keeps bad<FF>.txt and
    // bad<FE>.txt distinct.
    const std::vector<std::uint16_t> expected = {
        'd', 0xDCE9,                                           // d<E9>
        'b', 'a', 'd', 0xDCFF, '.', 't', 'x', 't',             // bad<FF>.txt
        'b', 'a', 'd', 0xDCFE, '.', 't', 'x', 't',             // bad<FE>.txt
        0xDCF0, 0xDC9F, 0xDC98, 0xD83D, 0xDE00};               // <F0 9F 98> then U+1F600
    std::vector<std::uint16_t> units(expected.size());
    std::memcpy(units.data(), bytes->data() + (pairs + 8) * 4, units.size() * 2);
    EXPECT_EQ(units, expected);
    // The 23 code units take 46 bytes, padded to 48.
    EXPECT_EQ(bytes->size(), (pairs + 8) * 4 + (expected.size() * 2 + 3) / 4 * 4);
}

TEST(CompactTree, EmptyProjectHasOnlyTheRoot) {
    ProjectTree tree;
    tree.root_path = "/";
    tree.folders.push_back(folder_of({}));
    const auto bytes = compact_tree_bytes(tree);
    ASSERT_TRUE(bytes);
    // The root "/" is 1 unit and 1 byte, with no entries. That makes 7 header words, 28 bytes,
    // plus one text byte padded to 4: 32 in all.
    EXPECT_EQ(words(*bytes, 1, 6), (std::vector<std::uint32_t>{2, 0, 1, 1, 0, 0}));
    EXPECT_EQ(bytes->size(), 32u);
    // A JSON array and even the JSON string "TSRT" start with another character, so neither counts
    // as compact.
    EXPECT_FALSE(is_compact_tree("[]"));
    EXPECT_FALSE(is_compact_tree(R"("TSRT")"));
}

}  // namespace
}  // namespace tessarel::host
