// The branches that common file systems rarely take, reached through the seams in io_seams.hpp
// and through trees built to take them: reads that answer a few bytes at a time, listings
// without entry types, folders past the kept-open limit, and names equal but for case.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/file_preview.hpp"
#include "project/io_seams.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::project {
namespace {

using testing::outline;
using testing::TempProject;
using Lines = std::vector<std::string>;

// The tree by every walk, with and without entry types in the listings; all must agree.
Lines scan_every_way(const std::string& root) {
    Lines first;
    for (const bool without_types : {false, true}) {
        seams::listing_without_types = without_types;
        for (const unsigned threads : {1u, 2u, 4u}) {
            const auto tree = read_project_tree(root, ScanOptions{threads});
            const Lines lines = tree ? outline(*tree) : Lines{"error: " + tree.error()};
            if (first.empty()) first = lines;
            EXPECT_EQ(lines, first) << "threads " << threads << ", without types " << without_types;
        }
    }
    seams::listing_without_types = false;
    return first;
}

ssize_t read_at_most_7(int fd, void* buffer, std::size_t size, off_t offset) {
    return pread(fd, buffer, std::min<std::size_t>(size, 7), offset);
}

TEST(Seams, APreviewReadsOnAfterShortReads) {
    TempProject project;
    std::string text;
    for (int i = 0; text.size() < kPreviewCap + 100; ++i) text += "line " + std::to_string(i) + "\n";
    project.write_file("big.txt", text);
    project.write_file("small.txt", "a few bytes more than seven\n");
    seams::read_at = &read_at_most_7;
    const auto big = build_file_preview(project.root(), "big.txt");
    const auto small = build_file_preview(project.root(), "small.txt");
    seams::read_at = &::pread;
    ASSERT_TRUE(big && small);
    EXPECT_EQ(small->content, "a few bytes more than seven\n");
    EXPECT_TRUE(small->can_edit);
    EXPECT_EQ(big->content, text.substr(0, kPreviewCap));
    EXPECT_TRUE(big->is_truncated);
}

TEST(Seams, AListingWithoutEntryTypesLooksKindsUpWithoutFollowingLinks) {
    TempProject project;
    project.write_file("real/file.txt", "");
    project.write_file("top.txt", "");
    project.symlink("real", "link-to-folder");
    project.symlink("real/file.txt", "link-to-file");
    project.symlink("missing", "dangling");
    EXPECT_EQ(scan_every_way(project.root()), (Lines{"real/", "real/file.txt", "top.txt"}));
}

// Names equal but for case keep the order of the listing (the file system's own), whatever
// the sort does with equal keys: many of them, so that the sort cannot be stable by chance.
TEST(Seams, NamesEqualButForCaseKeepTheListingOrder) {
    TempProject project;
    Lines made;
    for (int bits = 0; bits < 48; ++bits) {
        std::string name = "sample";
        for (int i = 0; i < 6; ++i) {
            if (bits & (1 << i)) name[static_cast<std::size_t>(i)] -= 'a' - 'A';
        }
        project.write_file(name, "");
        made.push_back(name);
    }
    Lines listed;
    DIR* folder = opendir(project.root().c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') listed.emplace_back(entry->d_name);
    }
    closedir(folder);
    std::sort(made.begin(), made.end());
    Lines sorted_listed = listed;
    std::sort(sorted_listed.begin(), sorted_listed.end());
    ASSERT_EQ(sorted_listed, made);
    EXPECT_EQ(scan_every_way(project.root()), listed);
}

std::vector<std::string> listing_of(const std::string& folder_path) {
    std::vector<std::string> names;
    DIR* folder = opendir(folder_path.c_str());
    while (folder != nullptr) {
        const dirent* entry = readdir(folder);
        if (entry == nullptr) break;
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    if (folder != nullptr) closedir(folder);
    return names;
}

// A chain of folders with a sibling waiting at each level keeps one folder open per level (the
// walk goes on in the sibling listed first and comes back for the other); past the kept-open
// limit, folders open by their full path. The process's own folder is elsewhere.
TEST(Seams, FoldersPastTheKeptOpenLimitOpenByTheirFullPath) {
    TempProject project;
    const int depth = 200;
    std::string at;
    std::string deepest;
    for (int level = 0; level < depth; ++level) {
        const std::string prefix = at.empty() ? "" : at + "/";
        project.mkdirp(prefix + "a");
        project.mkdirp(prefix + "b");
        const auto listed = listing_of(project.path(prefix.empty() ? "" : at));
        ASSERT_EQ(listed.size(), 2u);
        project.write_file(prefix + listed[1] + "/f", "");  // waits while the walk goes deeper
        deepest = prefix + listed[1] + "/f";
        at = prefix + listed[0];
    }
    ASSERT_EQ(chdir("/"), 0);
    const Lines lines = scan_every_way(project.root());
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(3 * depth)) << lines.front();
    EXPECT_NE(std::find(lines.begin(), lines.end(), deepest), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), at + "/"), lines.end());
}

}  // namespace
}  // namespace tessarel::project
