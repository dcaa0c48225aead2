// The JSON text of the answers: key order, escaping, no children on files, any depth.
#include "commands/record_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/answer_store.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::host {
namespace {

using project::kNoFolder;
using project::ProjectTree;
using project::TreeEntry;
using project::TreeFolder;

// A folder record holding `names`; `folders` gives each entry's folder index (kNoFolder: file).
TreeFolder folder_of(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    // Builds one folder record the way the writer reads it: each name is appended to one `names`
    // string with no separator, and each entry keeps its offset and length in it plus a folder
    // index. For {"src",1},{"a.txt",kNoFolder} this gives names "srca.txt" and entries {0,3,1} and
    // {3,5,kNoFolder}.
    TreeFolder folder;
    for (const auto& [name, index] : entries) {
        folder.entries.push_back(TreeEntry{static_cast<std::uint32_t>(folder.names.size()),
                                           static_cast<std::uint32_t>(name.size()), index});
        folder.names += name;
    }
    return folder;
}

TEST(ProjectTreeJson, WritesNodesInKeyOrderWithEscapes) {
    ProjectTree tree;
    // The root already ends in a separator, so the expected absolute paths join without doubling
    // it: "/p/q\"x/src".
    tree.root_path = "/p/q\"x/";
    tree.folders.push_back(folder_of({{"src", 1}, {"a\\b\n\t\x01.txt", kNoFolder}}));
    tree.folders.push_back(folder_of({{"empty", 2}, {"m\xC3\xA4in.c", kNoFolder}}));
    tree.folders.push_back(folder_of({}));
    EXPECT_EQ(
        project_tree_json(tree),
        R"([{"name":"src","absolutePath":"/p/q\"x/src","relativePath":"src","isDirectory":true,)"
        R"("children":[{"name":"empty","absolutePath":"/p/q\"x/src/empty","relativePath":"src/empty",)"
        R"("isDirectory":true,"children":[]},{"name":"m)"
        "\xC3\xA4"
        R"(in.c","absolutePath":)"
        R"("/p/q\"x/src/m)"
        "\xC3\xA4"
        R"(in.c","relativePath":"src/m)"
        "\xC3\xA4"
        R"(in.c",)"
        R"("isDirectory":false}]},{"name":"a\\b\n\t\u0001.txt","absolutePath":)"
        R"("/p/q\"x/a\\b\n\t\u0001.txt","relativePath":"a\\b\n\t\u0001.txt","isDirectory":false}])");
}

TEST(ProjectTreeJson, NamesThatAreNotUtf8KeepTheirBytesAsLoneSurrogates) {
    ProjectTree tree;
    tree.root_path = "/p";
    tree.folders.push_back(folder_of({{"d\xE9", 1},
                                      {"bad\xFF.txt", kNoFolder},
                                      {"bad\xFE.txt", kNoFolder},
                                      {"bad\xEF\xBF\xBD.txt", kNoFolder}}));
    tree.folders.push_back(folder_of({{"in\xC3", kNoFolder}}));
    EXPECT_EQ(project_tree_json(tree),
              R"([{"name":"d\udce9","absolutePath":"/p/d\udce9","relativePath":"d\udce9",)"
              R"("isDirectory":true,"children":[{"name":"in\udcc3","absolutePath":)"
              R"("/p/d\udce9/in\udcc3","relativePath":"d\udce9/in\udcc3","isDirectory":false}]},)"
              R"({"name":"bad\udcff.txt","absolutePath":"/p/bad\udcff.txt","relativePath":)"
              R"("bad\udcff.txt","isDirectory":false},{"name":"bad\udcfe.txt","absolutePath":)"
              R"("/p/bad\udcfe.txt","relativePath":"bad\udcfe.txt","isDirectory":false},)"
              R"({"name":"bad)" "\xEF\xBF\xBD" R"(.txt","absolutePath":"/p/bad)" "\xEF\xBF\xBD"
              R"(.txt","relativePath":"bad)" "\xEF\xBF\xBD" R"(.txt","isDirectory":false}])");

    // A folder listed again and a modified file of a live change are named the same way.
    project::TreeChange change;
    change.folders.push_back({"d\xE9", std::move(tree)});
    change.folders[0].listing.folders.resize(1);
    change.folders[0].listing.folders[0] = folder_of({{"x\x80", kNoFolder}});
    change.modified = {"d\xE9/x\x80"};
    // The single count -1 marks the one entry as a file.
    EXPECT_EQ(tree_change_json("/p", change),
              R"({"type":"treeChanged","root":"/p","listings":[{"relativePath":"d\udce9",)"
              R"("names":"x\udc80","counts":[-1],"readErrors":[]}],"modified":["d\udce9/x\udc80"],)"
              R"("manyModified":false})");
}

TEST(TreeChangeJson, ListingsAreCompactDepthFirstWithFoldersNotEnteredAndUnreadable) {
    // src holds: lib/ (listed: a.c, deep/ (listed, empty)), old/ (not entered), x"y.txt,
    // locked/ (could not be read); a second, empty listing for the root.
    ProjectTree listing;
    listing.root_path = "/p";
    // Entries point at folders 1, 3 and 4, and folder 1's "deep" points at 2, so the depth-first
    // output order differs from the order of the folder records.
    listing.folders.push_back(
        folder_of({{"lib", 1}, {"old", 3}, {"x\"y.txt", kNoFolder}, {"locked", 4}}));
    listing.folders.push_back(folder_of({{"a.c", kNoFolder}, {"deep", 2}}));
    listing.folders.push_back(folder_of({}));
    listing.folders.push_back(folder_of({}));
    listing.folders.back().listed = false;
    listing.folders.push_back(folder_of({}));
    listing.folders.back().read_error = "Permission denied";
    ProjectTree empty;
    empty.root_path = "/p";
    empty.folders.push_back(folder_of({}));

    project::TreeChange change;
    // Listings come out in the order they were pushed; the root's empty listing gives an empty
    // names text and no counts.
    change.folders.push_back({"", std::move(empty)});
    change.folders.push_back({"src", std::move(listing)});
    change.many_modified = true;
    // Names are joined by "/" in depth-first order, with one count per name: a folder's entry
    // count, -1 for a file, -2 for a folder not entered. Here the order is lib 0, a.c 1, deep 2,
    // old 3, x"y.txt 4, locked 5, giving [2,-1,0,-2,-1,0]. The unreadable locked gets count 0 and
    // the read error [5,"Permission denied"], indexed into that order.
    EXPECT_EQ(tree_change_json("/p", change),
              R"({"type":"treeChanged","root":"/p","listings":[)"
              R"({"relativePath":"","names":"","counts":[],"readErrors":[]},)"
              R"({"relativePath":"src","names":"lib/a.c/deep/old/x\"y.txt/locked",)"
              R"("counts":[2,-1,0,-2,-1,0],"readErrors":[[5,"Permission denied"]]}],)"
              R"("modified":[],"manyModified":true})");
}

// A root with no entries answers an empty array, and a root without a trailing separator gets one
// inserted: "/p" and "f" give "/p/f".
TEST(ProjectTreeJson, EmptyProjectAndRootWithoutTrailingSeparator) {
    ProjectTree tree;
    tree.root_path = "/p";
    tree.folders.push_back(folder_of({}));
    EXPECT_EQ(project_tree_json(tree), "[]");
    tree.folders[0] = folder_of({{"f", kNoFolder}});
    EXPECT_EQ(project_tree_json(tree),
              R"([{"name":"f","absolutePath":"/p/f","relativePath":"f","isDirectory":false}])");
}

// 3000 nested folders named d, with the last one holding file f, must be written out in full and
// parsed back.
TEST(ProjectTreeJson, DeeperThanAnyRealTree) {
    constexpr std::uint32_t kDepth = 3000;
    ProjectTree tree;
    tree.root_path = "/";
    for (std::uint32_t level = 0; level < kDepth; ++level) {
        tree.folders.push_back(folder_of({{"d", level + 1}}));
    }
    tree.folders.push_back(folder_of({{"f", kNoFolder}}));
    const auto json = nlohmann::json::parse(project_tree_json(tree));
    // The walk starts at the top d and steps down 2999 times to the deepest folder, whose only
    // child is the file.
    const nlohmann::json* node = &json.at(0);
    for (std::uint32_t level = 1; level < kDepth; ++level) {
        ASSERT_EQ(node->at("children").size(), 1u);
        node = &node->at("children").at(0);
    }
    const auto& file = node->at("children").at(0);
    // The expected path alternates d and / for 3000 levels and ends in f, which is 6001
    // characters; two levels would give "d/d/f".
    std::string relative(kDepth * 2 + 1, 'd');
    for (std::size_t i = 1; i < relative.size(); i += 2) relative[i] = '/';
    relative.back() = 'f';
    EXPECT_EQ(file.at("relativePath"), relative);
    // With root "/" the absolute path is that single separator followed by the relative path.
    EXPECT_EQ(file.at("absolutePath"), "/" + relative);
    EXPECT_FALSE(file.contains("children"));
}

// byteLength is written as a JSON number and version stays a string, however numeric it looks; the
// path's backslash and the CRLF separator are escaped.
TEST(FilePreviewJson, KeysInRecordOrderAndIntegers) {
    project::FilePreview preview;
    preview.relative_path = "src\\a.txt";
    preview.content = "x\r\ny";
    preview.byte_length = 4;
    preview.is_truncated = false;
    preview.version = "4:1700000000000000001";
    preview.line_separator = "\r\n";
    preview.can_edit = true;
    EXPECT_EQ(file_preview_json(preview),
              R"({"relativePath":"src\\a.txt","content":"x\r\ny","byteLength":4,)"
              R"("isTruncated":false,"version":"4:1700000000000000001","lineSeparator":"\r\n",)"
              R"("canEdit":true})");
}

// A preview answer goes back in the bridge reply itself, sparing the page a second trip for it:
// the longest one the reader can make must fit. That is a text just short of looking binary,
// its control bytes escaped as \u00XX and every other byte ill-formed, each replaced by U+FFFD.
TEST(FilePreviewJson, TheLongestPreviewFitsInTheBridgeReply) {
    const std::size_t controls = project::kPreviewCap * 9 / 100 - 1;
    std::string bytes(controls, '\x01');
    bytes.append(project::kPreviewCap - controls, '\x80');
    ASSERT_FALSE(project::looks_binary(bytes));
    project::FilePreview preview;
    // A 4096-character path and a long version push the answer further toward the limit.
    preview.relative_path = std::string(4096, 'p');
    preview.content = project::to_valid_utf8(bytes);
    preview.byte_length = bytes.size();
    preview.version = "262144:1700000000000000001:1700000000000000001";
    preview.line_separator = "\n";
    const auto answer = file_preview_json(preview);
    EXPECT_GT(answer.size(), 3 * project::kPreviewCap);
    EXPECT_LE(answer.size(), bridge::inline_answer_limit);
}

}  // namespace
}  // namespace tessarel::host
