// The tree scan on real folders, each case run by the serial and the parallel walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::project {
namespace {

using testing::outline;
using testing::TempProject;
using Lines = std::vector<std::string>;

// The outline of the tree, or "error: " and the message. Both walks must agree exactly.
std::string scan_text(const std::string& root, ScanOptions options) {
    // On failure the result is "error: " and the message, so a walk that fails compares as text
    // against one that succeeds and the difference shows.
    const auto tree = read_project_tree(root, options);
    if (!tree) return "error: " + tree.error();
    std::string text;
    for (const auto& line : outline(*tree)) text += line + "\n";
    return text;
}

std::string scan_text(const std::string& root, unsigned threads) {
    return scan_text(root, ScanOptions{.threads = threads});
}

// Starts serial and adds a thread after every folder, as when every open waits for the disk.
std::string growing_scan_text(const std::string& root) {
    // Threads may grow only up to 8.
    return scan_text(root, {.threads = 1, .max_threads = 8, .slow_open = {}});
}

// Every walk, serial, two and four threads and the growing one, must give exactly the serial text;
// the serial outline is returned, or an empty list after the expectation below has printed the
// serial error text.
Lines scan(const std::string& root) {
    const std::string serial = scan_text(root, 1);
    EXPECT_EQ(scan_text(root, 2), serial);
    EXPECT_EQ(scan_text(root, 4), serial);
    EXPECT_EQ(growing_scan_text(root), serial);
    const auto tree = read_project_tree(root, ScanOptions{1});
    EXPECT_TRUE(tree.has_value()) << serial;
    return tree ? outline(*tree) : Lines{};
}

// An empty folder is a tree with no lines, not an error.
TEST(TreeScan, EmptyProjectAnswersNoNodes) {
    TempProject project;
    EXPECT_EQ(scan(project.root()), Lines{});
}

// Folders come first, then names compare as lower-cased bytes: "-x" (0x2D) before "9" (0x39)
// before "_y" (0x5F); "a.b" before "A.txt" ('b' before 't') before "a_b" ('.' before '_');
// "item10" before "item2", since digits are not read as numbers; a name starting with a byte above
// 0x7F comes after every ASCII name.
TEST(TreeScan, SortsFoldersFirstThenLowerCasedNamesAsBytes) {
    TempProject project;
    for (const char* name : {"b.txt", "A.txt", "a_b", "a.b", "item10", "item2", "-x", "_y", "9",
                             "\xC3\xA9t\xC3\xA9", "zeta", "Zulu"}) {
        project.write_file(name, "");
    }
    project.mkdirp("z");
    project.mkdirp("Beta");
    project.mkdirp("alpha");
    EXPECT_EQ(scan(project.root()),
              (Lines{"alpha/", "Beta/", "z/", "-x", "9", "_y", "a.b", "A.txt", "a_b", "b.txt",
                     "item10", "item2", "zeta", "Zulu", "\xC3\xA9t\xC3\xA9"}));
}

TEST(TreeScan, LowerCasesWithTheFullUnicodeMapping) {
    TempProject project;
    // "ÄB" lower-cases to "äb", which sorts after "az" but before "b"; a word-final capital
    // sigma becomes the final small sigma (U+03C2), which comes before U+03C3.
    for (const char* name : {"\xC3\x84"
                             "B",
                             "az", "b", "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x83"}) {
        project.write_file(name, "");
    }
    // Names are listed with their original bytes; only the sort key is lower-cased.
    EXPECT_EQ(scan(project.root()), (Lines{"az", "b",
                                           "\xC3\x84"
                                           "B",
                                           "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x83"}));
}

// The three names are equal once lower-cased; a second scan must give the same order, so the tie
// is broken the same way every time.
TEST(TreeScan, NamesDifferingOnlyByCaseComeInOneStableOrder) {
    TempProject project;
    for (const char* name : {"readme", "README", "ReadMe"}) project.write_file(name, "");
    const Lines lines = scan(project.root());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines, scan(project.root()));
}

TEST(TreeScan, LeavesOutIgnoredFoldersAndFilesByKindAndExactName) {
    TempProject project;
    for (const char* folder :
         {".git",      "node_modules",  "dist",        "build",       "target", "coverage",
          ".venv",     "venv",          "env",         "__pycache__", ".idea",  ".vscode",
          ".DS_Store", ".next",         ".nuxt",       ".turbo",      ".cache", ".svn",
          ".hg",       ".pytest_cache", ".mypy_cache", ".ruff_cache"}) {
        project.write_file(std::string(folder) + "/inside.txt", "");
    }
    project.mkdirp("Build");
    project.mkdirp("Thumbs.db");
    project.write_file("Thumbs.db.txt", "");
    project.write_file(".gitignore", "dist\n");
    for (const char* file : {"dist", "build", "Thumbs.db", ".DS_Store", ".env", ".git/HEAD"}) {
        project.write_file(std::string("sub/") + file, "");
    }
    // Matching is by exact name and by kind: dist and build are left out only as folders, so as
    // files in sub they stay; Thumbs.db is left out only as a file, so the folder of that name
    // stays; Build differs by case and stays; .DS_Store goes whether folder or file; .gitignore
    // does not add rules.
    EXPECT_EQ(scan(project.root()), (Lines{"Build/", "sub/", "sub/.env", "sub/build", "sub/dist",
                                           "Thumbs.db/", ".gitignore", "Thumbs.db.txt"}));
}

TEST(TreeScan, FolderWithOnlyIgnoredEntriesHasNoChildren) {
    TempProject project;
    project.write_file("app/node_modules/x.js", "");
    project.write_file("app/.DS_Store", "");
    const auto tree = read_project_tree(project.root());
    ASSERT_TRUE(tree);
    EXPECT_EQ(outline(*tree), Lines{"app/"});
    // The root's first entry carries the index of app's folder record, and that record has no
    // entries, though app itself is listed.
    EXPECT_TRUE(tree->folders.at(tree->folders[0].entries[0].folder).entries.empty());
}

TEST(TreeScan, SkipsSymbolicLinksWhateverTheyPointTo) {
    TempProject project;
    project.write_file("real/file.txt", "");
    project.symlink("real", "link-to-folder");
    project.symlink("real/file.txt", "link-to-file");
    project.symlink("/", "link-outside");
    project.symlink("missing", "dangling");
    project.symlink(".", "real/loop");
    // No link is followed or listed, so the link to / and the loop real/loop cannot make the walk
    // leave the tree or repeat.
    EXPECT_EQ(scan(project.root()), (Lines{"real/", "real/file.txt"}));
}

TEST(TreeScan, RootThroughASymbolicLinkKeepsTheRootTextInAbsolutePaths) {
    TempProject project;
    project.write_file("real/a.txt", "");
    project.symlink("real", "link");
    for (const std::string& root : {project.path("link"), project.path("link") + "/"}) {
        const auto tree = read_project_tree(root);
        ASSERT_TRUE(tree) << root;
        // The root text is kept exactly as given, trailing slash included, not replaced by the
        // resolved path.
        EXPECT_EQ(tree->root_path, root);
        EXPECT_EQ(outline(*tree), Lines{"a.txt"});
    }
}

TEST(TreeScan, NamesThatAreNotUtf8KeepTheirBytesSortedByTheirText) {
    TempProject project;
    project.write_file("bad\xFF.txt", "ff");
    project.write_file("bad\xFE.txt", "fe");
    project.write_file("bad\xEF\xBF\xBD.txt", "real");
    project.write_file("dir\xC3/in\xE2\x82", "");
    project.write_file("dir\xC3/ok.txt", "");
    project.write_file("b\xFF", "");
    Lines lines = scan(project.root());
    // The three bad*.txt sort as the same text; their order among themselves is the listing's.
    ASSERT_EQ(lines.size(), 7u);
    // The non-UTF-8 folder comes first because folders lead, with its entries right after it.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
              (Lines{"dir\xC3/", "dir\xC3/in\xE2\x82", "dir\xC3/ok.txt"}));
    EXPECT_EQ(lines[6], "b\xFF");  // "b\uFFFD" sorts after "bad"
    Lines bad(lines.begin() + 3, lines.begin() + 6);
    // The three bad*.txt names sort as the same text, so they are sorted here before comparing,
    // which ignores the order the listing gave them.
    std::sort(bad.begin(), bad.end());
    EXPECT_EQ(bad, (Lines{"bad\xEF\xBF\xBD.txt", "bad\xFE.txt", "bad\xFF.txt"}));
    // Every name leads back to its own file.
    for (const auto& [name, content] : {std::pair{"bad\xFF.txt", "ff"}, {"bad\xFE.txt", "fe"},
                                        {"bad\xEF\xBF\xBD.txt", "real"}}) {
        // Reading each file back by its raw name shows the scan kept the bytes and did not merge
        // names that compare alike.
        EXPECT_EQ(project.read_file(name), content);
    }
}

TEST(TreeScan, ScansTheDeepestTreeThePathLengthLimitAllows) {
    TempProject project;
    std::string relative = "d";
    while (project.root().size() + 1 + relative.size() + 2 < PATH_MAX - 1) relative += "/d";
    // Made level by level relative to the folder above, as no single call may take a longer path.
    int fd = open(project.root().c_str(), O_RDONLY | O_DIRECTORY);
    // Level count from length: "d/d/d" is 5 characters, (5 + 1) / 2 = 3 folders.
    for (std::size_t level = 0; level < (relative.size() + 1) / 2; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int below = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = below;
    }
    // An empty file f at the very bottom, so the deepest line is a file path one level below the
    // last folder.
    close(openat(fd, "f", O_WRONLY | O_CREAT, 0644));
    close(fd);
    const std::size_t depth = (relative.size() + 1) / 2;
    ASSERT_GT(depth, 2000u);
    const Lines lines = scan(project.root());
    // One line for each folder plus one for f.
    ASSERT_EQ(lines.size(), depth + 1);
    EXPECT_EQ(lines.back(), relative + "/f");
}

TEST(TreeScan, ManyFoldersGiveTheSameTreeOnEveryWalk) {
    TempProject project;
    for (int a = 0; a < 20; ++a) {
        for (int b = 0; b < 20; ++b) {
            std::string file = "f";
            file += std::to_string(a);
            file += "/G";
            file += std::to_string(b);
            project.write_file(file + "/x.txt", "");
        }
    }
    // 20 top folders, each holding 20 G folders with one file each: 20 + 400 × 2 = 820 lines.
    EXPECT_EQ(scan(project.root()).size(), 20u + 20u * 20u * 2u);
}

TEST(TreeScan, RootChecksComeFirst) {
    TempProject project;
    project.write_file("file.txt", "");
    const auto message = [](const std::string& root) {
        const auto tree = read_project_tree(root);
        return tree ? std::string("a tree") : tree.error();
    };
    EXPECT_EQ(message(project.path("missing")), "Project folder does not exist.");
    EXPECT_EQ(message(""), "Project folder does not exist.");
    // The text before the NUL names an existing folder, yet the whole text is refused as missing.
    EXPECT_EQ(message(project.root() + std::string("\0/x", 3)), "Project folder does not exist.");
    EXPECT_EQ(message(project.path("file.txt")), "Project root is not a folder.");
}

TEST(TreeScan, UnreadableSubFoldersStayInTheTreeWithTheSystemsReason) {
    TempProject project;
    for (const char* folder : {"a/locked", "p/q", "r", "s/t/u"}) {
        project.write_file(std::string(folder) + "/secret.txt", "");
        ASSERT_EQ(chmod(project.path(folder).c_str(), 0), 0);
    }
    project.write_file("a/ok.txt", "");
    const std::string expected =
        "a/\na/locked/ (Permission denied)\na/ok.txt\np/\np/q/ (Permission denied)\n"
        "r/ (Permission denied)\ns/\ns/t/\ns/t/u/ (Permission denied)\n";
    // Each locked folder stays in the tree with the system's reason, its contents unlisted, while
    // siblings such as a/ok.txt are still listed, for every thread count.
    for (const unsigned threads : {1u, 2u, 4u}) {
        EXPECT_EQ(testing::as_unprivileged_user([&] { return scan_text(project.root(), threads); }),
                  expected);
    }
}

TEST(TreeScan, DepthLimitLeavesDeeperFoldersUnlisted) {
    TempProject project;
    project.write_file("a/b/c.txt", "");
    project.write_file("top.txt", "");
    for (const unsigned threads : {1u, 2u}) {
        const auto one = read_project_tree(project.root(), ScanOptions{.threads = threads, .depth = 1});
        ASSERT_TRUE(one.has_value());
        // At depth 1, a is listed but not read, marked " (not listed)"; at depth 2, its children
        // appear and b gets the mark.
        EXPECT_EQ(outline(*one), (Lines{"a/ (not listed)", "top.txt"}));
        const auto two = read_project_tree(project.root(), ScanOptions{.threads = threads, .depth = 2});
        ASSERT_TRUE(two.has_value());
        EXPECT_EQ(outline(*two), (Lines{"a/", "a/b/ (not listed)", "top.txt"}));
    }
}

TEST(TreeScan, AnUnreadableRootFailsNamingTheRoot) {
    TempProject project;
    project.write_file("inner/x", "");
    ASSERT_EQ(chmod(project.path("inner").c_str(), 0), 0);
    // Unlike a locked subfolder, an unreadable root fails the whole scan, and the message names
    // the root path.
    EXPECT_EQ(
        testing::as_unprivileged_user([&] { return scan_text(project.path("inner"), 2); }),
        "error: Could not read project folder '" + project.path("inner") + "': Permission denied");
}

TEST(TreeScan, CountsWhatItListsAndStopsWhenCancelled) {
    TempProject project;
    for (const char* file : {"a/b/c.txt", "a/d.txt", "e.txt", "node_modules/x.js", "f/.DS_Store"}) {
        project.write_file(file, "");
    }
    for (const unsigned threads : {1u, 2u, 4u}) {
        ScanControl counted;
        ASSERT_TRUE(read_project_tree(project.root(), {.threads = threads, .control = &counted}));
        // node_modules and f/.DS_Store are not counted, while f is counted though its only entry
        // is left out.
        EXPECT_EQ(counted.entries, 6u) << threads;  // a, a/b, a/b/c.txt, a/d.txt, e.txt, f

        ScanControl cancelled;
        // The flag is set before the scan starts, so each thread count must end with the cancel
        // error and no tree.
        cancelled.cancelled = true;
        const auto tree =
            read_project_tree(project.root(), {.threads = threads, .control = &cancelled});
        EXPECT_EQ(tree.error(), "The scan was cancelled.") << threads;
    }
    // The root checks still come first.
    ScanControl cancelled;
    cancelled.cancelled = true;
    // A missing root is reported as missing even when the scan is already cancelled.
    EXPECT_EQ(read_project_tree(project.path("nothing"), {.control = &cancelled}).error(),
              "Project folder does not exist.");
}

}  // namespace
}  // namespace tessarel::project
