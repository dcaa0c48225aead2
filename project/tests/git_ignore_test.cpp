// Git's ignore rules in the tree scan, with Git itself as the judge: each case builds a real
// repository and compares what the scan shows with what `git check-ignore` and `git ls-files`
// say. Git's configuration is confined to the test's own folders.
#include "project/git_ignore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/ignore_rules.hpp"
#include "project/tree_scan.hpp"
#include "project/tree_watch.hpp"

namespace tessarel::project {
namespace {

using testing::outline;
using testing::TempProject;
using Paths = std::set<std::string>;

// Git and the scan both read HOME, XDG_CONFIG_HOME and the system file: point them at an empty
// folder for the whole test program.
class GitEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = std::make_unique<TempProject>();
        setenv("HOME", home_->root().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home_->path("xdg").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        unsetenv("GIT_CONFIG_GLOBAL");
        unsetenv("GIT_DIR");
        unsetenv("GIT_WORK_TREE");
    }
    void TearDown() override { home_.reset(); }
    static std::string home() { return home_->root(); }

  private:
    static inline std::unique_ptr<TempProject> home_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GitEnvironment);

// Runs git in `folder` with `input` on its standard input; answers its standard output.
std::string git(const std::string& folder, const std::string& args, const std::string& input = "") {
    const std::string input_file = GitEnvironment::home() + "/git-input";
    std::ofstream(input_file, std::ios::binary) << input;
    const std::string command =
        "git -C '" + folder +
        "' -c user.name=t -c user.email=t@localhost -c init.defaultBranch=main " + args + " < '" +
        input_file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

Paths split(const std::string& text, char separator) {
    Paths paths;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        if (end > start) paths.insert(text.substr(start, end - start));
    }
    return paths;
}

// The tree's files, and its folders with a trailing "/".
struct Shown {
    Paths files;
    Paths folders;
};

Shown scan(const std::string& root, IgnoreRules rules, unsigned threads = 1) {
    const auto tree = read_project_tree(root, ScanOptions{threads, rules});
    EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error());
    Shown shown;
    if (!tree) return shown;
    for (const auto& line : outline(*tree)) {
        (line.ends_with('/') ? shown.folders : shown.files).insert(line);
    }
    return shown;
}

bool is_link(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// What Git shows of the work tree at `root`: the files of `git ls-files --cached --others
// --exclude-standard` (without links, which the tree never shows), and as folders those that
// hold a shown file or that `git check-ignore` does not ignore (an empty folder, or one whose
// entries are all ignored, shows with no children).
Shown git_shows(const std::string& root) {
    Shown shown;
    for (const auto& file :
         split(git(root, "ls-files -z --cached --others --exclude-standard"), '\0')) {
        if (!is_link(root + "/" + file)) shown.files.insert(file);
    }
    for (const auto& file : shown.files) {
        for (auto slash = file.find('/'); slash != std::string::npos;
             slash = file.find('/', slash + 1)) {
            shown.folders.insert(file.substr(0, slash + 1));
        }
    }
    std::string folders;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path().filename() == ".git") {
            if (!it->is_symlink())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory() && !it->is_symlink())
            folders += fs::relative(it->path(), root).string() + '\0';
    }
    const Paths ignored = split(git(root, "check-ignore --no-index --stdin -z", folders), '\0');
    for (const auto& folder : split(folders, '\0')) {
        if (!ignored.contains(folder)) shown.folders.insert(folder + "/");
    }
    return shown;
}

void make_paths(const TempProject& project, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        if (path.ends_with('/')) {
            project.mkdirp(path);
        } else {
            project.write_file(path, "x");
        }
    }
}

struct PatternCase {
    const char* name;
    std::string gitignore;
    std::vector<std::string> paths;  // a trailing "/" makes a folder
    std::string nested = {};         // sub/.gitignore, when given
};

constexpr char kInvalidUtf8[] = "\xff\xfe*\nplain.txt\nna\0me\n";

std::vector<PatternCase> pattern_cases() {
    return {
        {"negation", "*.o\n!keep.o\n", {"a.o", "keep.o", "sub/b.o", "sub/keep.o", "a.c"}},
        {"anchored", "/top\n/sub/deep\n", {"top", "sub/top", "sub/deep", "other/sub/deep"}},
        {"directory only", "out/\n", {"out/a", "sub/out/b", "file/out"}},
        {"double star inside", "a/**/b\n", {"a/b", "a/x/b", "a/x/y/b", "ab", "a/bb", "c/a/b"}},
        {"leading double star",
         "**/logs\n**/tmp/*.t\n",
         {"logs/a", "x/logs", "x/y/logs/z", "tmp/a.t", "x/tmp/b.t", "x/tmp/c.u"}},
        {"trailing double star", "gen/**\n", {"gen/a", "gen/b/c", "gen/", "sub/gen/a"}},
        {"star stays in its folder",
         "doc/*.txt\n*/*.md\n",
         {"doc/a.txt", "doc/sub/a.txt", "x.md", "d/x.md", "d/e/x.md"}},
        {"double star not between slashes",
         "a**b\nx/**y\n",
         {"ab", "aXb", "a/b", "ac/b", "x/y", "x/zy", "x/z/y"}},
        {"escapes and comments",
         "\\#hash\n\\!bang\n#comment\n\\*star\n",
         {"#hash", "!bang", "comment", "*star", "astar"}},
        {"trailing spaces",
         "space \nkept\\ \nmany   \n",
         {"space", "space ", "kept ", "kept", "many"}},
        {"classes",
         "[a-c]?.x\n[!d]*.y\n[[:digit:]]z\n[^e]w\n[]]q\n",
         {"aq.x", "dq.x", "e.y", "d.y", "1z", "az", "ew", "fw", "]q"}},
        {"bad brackets", "[x\n[[:nope:]]n\nok[\n", {"[x", "x", "an", "ok[", "ok"}},
        {"parent excluded", "build/\n!build/keep\n", {"build/keep", "build/other", "keep"}},
        {"only folders and sources",
         "*\n!*/\n!*.c\n",
         {"a.c", "a.h", "sub/b.c", "sub/b.h", "sub/deeper/c.c"}},
        {"nested file overrides",
         "*.log\nsub/x\n",
         {"a.log", "sub/a.log", "sub/important.log", "sub/x", "sub/y"},
         "!important.log\ny\n"},
        {"nested anchors to its folder",
         "",
         {"sub/gen/a", "gen/a", "sub/deep/gen/b", "sub/top"},
         "/gen/\n/top\n"},
        {"carriage returns", "crlf.txt\r\nother\r\n", {"crlf.txt", "other", "crlf.txt\r"}},
        {"invalid UTF-8 and a NUL",
         std::string(kInvalidUtf8, sizeof kInvalidUtf8 - 1),
         {"plain.txt", "na", "name"}},
        {"a 1 MB line",
         std::string(1 << 20, 'x') + "\n*" + std::string(1 << 20, 'y') + "\n*.big\n",
         {"a.big", "xxxx", "yy"}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "bom\n",
         {"bom", "other"}},
        {"question mark and slash", "a?b\nc/?\n", {"a-b", "axb", "c/d", "c/de"}},
        {"whole path patterns",
         "src/*/gen\n/lib/**/*.so\n",
         {"src/a/gen", "src/a/b/gen", "lib/x.so", "lib/a/b/y.so", "x/lib/z.so"}},
    };
}

// Every path of every case, shown by the scan exactly when `git check-ignore` says Git does not
// ignore it (none is tracked here).
TEST(GitIgnoreRules, MatchWhatGitCheckIgnoreSays) {
    for (const auto& c : pattern_cases()) {
        TempProject project;
        git(project.root(), "init -q");
        project.write_file(".gitignore", c.gitignore);
        if (!c.nested.empty()) project.write_file("sub/.gitignore", c.nested);
        make_paths(project, c.paths);

        std::string input;
        for (const auto& path : c.paths)
            input += path.substr(0, path.find_last_not_of('/') + 1) + '\0';
        const Paths ignored =
            split(git(project.root(), "check-ignore --no-index --stdin -z", input), '\0');
        const Shown shown = scan(project.root(), IgnoreRules::git);
        for (const auto& path : c.paths) {
            const bool is_shown = shown.files.contains(path) || shown.folders.contains(path);
            const std::string bare = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
            EXPECT_EQ(is_shown, !ignored.contains(bare) && !ignored.contains(path))
                << c.name << ": " << path;
        }
        const Shown expected = git_shows(project.root());
        EXPECT_EQ(shown.files, expected.files) << c.name;
        EXPECT_EQ(shown.folders, expected.folders) << c.name;
    }
}

// A repository with everything at once, compared whole with `git ls-files`.
TEST(GitIgnoreRules, ShowWhatGitLsFilesShows) {
    TempProject project;
    const std::string root = project.root();
    git(root, "init -q");
    project.write_file(".gitignore",
                       "*.log\nbuild-out/\n/vendor/*\n!/vendor/keep/\ntracked-ignored.txt\n");
    project.write_file("src/.gitignore", "*.tmp\n!must.tmp\n");
    project.write_file("src/main.c", "x");
    project.write_file("src/a.tmp", "x");
    project.write_file("src/must.tmp", "x");
    project.write_file("src/deep/er/x.log", "x");
    project.write_file("build-out/app", "x");
    project.write_file("build-out/tracked-inside", "x");
    project.write_file("vendor/drop/x", "x");
    project.write_file("vendor/keep/y", "x");
    project.write_file("tracked-ignored.txt", "x");
    project.write_file("excluded-locally", "x");
    project.write_file("excluded-globally.swp", "x");
    project.write_file("build/kept", "x");      // a fixed name, not a Git rule: shown
    project.write_file("node_modules/m", "x");  // likewise
    project.write_file(".DS_Store", "x");       // likewise
    project.mkdirp("empty/inner");
    project.mkdirp("build-out/empty");
    project.write_file(".git/info/exclude", "excluded-locally\n");
    std::filesystem::create_directories(GitEnvironment::home() + "/xdg/git");
    std::ofstream(GitEnvironment::home() + "/xdg/git/ignore") << "*.swp\n";
    git(root, "add -A");
    git(root, "add -f tracked-ignored.txt build-out/tracked-inside src/a.tmp");
    git(root, "commit -qm one");

    const Shown expected = git_shows(root);
    EXPECT_TRUE(expected.files.contains("build-out/tracked-inside"));
    EXPECT_FALSE(expected.files.contains("build-out/app"));
    EXPECT_TRUE(expected.folders.contains("empty/inner/"));
    for (unsigned threads : {1u, 3u}) {
        const Shown shown = scan(root, IgnoreRules::git, threads);
        EXPECT_EQ(shown.files, expected.files) << threads;
        EXPECT_EQ(shown.folders, expected.folders) << threads;
    }

    // A folder inside the work tree as the project: the rules of the folders above still hold.
    const Shown inside = scan(project.path("src"), IgnoreRules::git);
    EXPECT_EQ(inside.files, git_shows(project.path("src")).files);

    // The fixed names, as asked.
    const Shown names = scan(root, IgnoreRules::names);
    EXPECT_TRUE(names.files.contains("build-out/app"));
    EXPECT_FALSE(names.folders.contains("build/"));
    EXPECT_FALSE(names.folders.contains(".git/"));
}

TEST(GitIgnoreRules, ALinkedWorkTreeFollowsItsRepository) {
    TempProject project;
    const std::string main = project.path("main");
    project.write_file("main/.gitignore", "*.o\n");
    project.write_file("main/a.c", "x");
    git(main, "init -q");
    git(main, "add -A");
    git(main, "commit -qm one");
    git(main, "worktree add -q ../linked");
    project.write_file("linked/b.o", "x");
    project.write_file("linked/target/t", "x");
    project.write_file("main/.git/info/exclude", "target\n");

    const Shown shown = scan(project.path("linked"), IgnoreRules::git);
    EXPECT_EQ(shown.files, git_shows(project.path("linked")).files);
    EXPECT_EQ(shown.files, (Paths{".gitignore", "a.c"}));
}

// A repository inside the project (a clone, a submodule) follows its own rules, not the outer ones.
TEST(GitIgnoreRules, ARepositoryInsideFollowsItsOwnRules) {
    TempProject project;
    git(project.root(), "init -q");
    project.write_file(".gitignore", "*.log\n");
    project.write_file("outer.log", "x");
    project.write_file("inner/.gitignore", "*.tmp\n");
    project.write_file("inner/a.log", "x");
    project.write_file("inner/b.tmp", "x");
    project.write_file("inner/src/c.c", "x");
    git(project.path("inner"), "init -q");

    const Shown shown = scan(project.root(), IgnoreRules::git);
    Paths inner;
    for (const auto& file : git_shows(project.path("inner")).files) inner.insert("inner/" + file);
    inner.insert(".gitignore");
    EXPECT_EQ(shown.files, inner);
    EXPECT_FALSE(shown.folders.contains("inner/.git/"));
}

TEST(GitIgnoreRules, OutsideAWorkTreeOrWithABrokenOneTheFixedNamesHold) {
    TempProject project;
    project.write_file("build/x", "x");
    project.write_file("src/build", "x");
    project.write_file("Thumbs.db", "x");
    const Shown plain = scan(project.root(), IgnoreRules::names);
    EXPECT_EQ(scan(project.root(), IgnoreRules::git).files, plain.files);
    EXPECT_EQ(plain.files, Paths{"src/build"});

    // A `.git` file that names no Git folder, and one that is not a link at all.
    project.write_file(".git", "gitdir: /nonexistent/tessarel\n");
    const Shown with_file = scan(project.root(), IgnoreRules::names);
    EXPECT_EQ(with_file.files, (Paths{".git", "src/build"}));
    EXPECT_EQ(scan(project.root(), IgnoreRules::git).files, with_file.files);
    project.write_file(".git", "\xff\xfe garbage");
    EXPECT_EQ(scan(project.root(), IgnoreRules::git).files, with_file.files);
}

TEST(GitIgnoreRules, IgnoreFilesThatAreNotPlainFilesAreSkipped) {
    TempProject project;
    git(project.root(), "init -q");
    project.write_file("rules", "*.x\n");
    project.symlink("rules", ".gitignore");  // Git does not follow it
    project.mkdirp("sub/.gitignore");        // a folder of that name
    project.write_file("a.x", "x");
    project.write_file("sub/b.x", "x");
    const Shown shown = scan(project.root(), IgnoreRules::git);
    EXPECT_EQ(shown.files, git_shows(project.root()).files);
    EXPECT_TRUE(shown.files.contains("a.x"));
}

// A rescan of one folder starts from that folder's rules alone and decides as the whole scan.
TEST(GitIgnoreRules, RulesForOneFolderAgreeWithTheWholeScan) {
    TempProject project;
    const std::string root = project.root();
    git(root, "init -q");
    project.write_file(".gitignore", "*.o\nskip/\n");
    project.write_file("a/.gitignore", "!keep.o\n*.tmp\n");
    project.write_file("a/b/keep.o", "x");
    project.write_file("a/b/drop.tmp", "x");
    project.write_file("a/b/c.o", "x");
    project.write_file("a/b/c.c", "x");
    project.write_file("skip/tracked", "x");
    project.write_file("skip/untracked", "x");
    git(root, "add -f skip/tracked");

    const auto root_rules = FolderRules::for_project(root, IgnoreRules::git);
    ASSERT_TRUE(root_rules->follows_git());
    const auto verdicts = [&](const std::string& folder) {
        const auto rules = FolderRules::for_sub_folder(root_rules, root, folder);
        Paths shown;
        if (!rules) return shown;
        for (const auto& entry : std::filesystem::directory_iterator(project.path(folder))) {
            const std::string name = entry.path().filename().string();
            if (rules->check(name, entry.is_directory()) != EntryVerdict::hide) shown.insert(name);
        }
        return shown;
    };
    EXPECT_EQ(verdicts("a/b"), (Paths{"keep.o", "c.c"}));
    EXPECT_EQ(verdicts("skip"), Paths{"tracked"});
    EXPECT_EQ(FolderRules::for_sub_folder(FolderRules::for_project(root, IgnoreRules::names), root,
                                          "node_modules/x"),
              nullptr);
}

// The rules of a folder listed again on its own are read beneath the project root: through a
// folder swapped for a link, nothing of the outside folder's .gitignore files applies.
TEST(GitIgnoreRules, RulesForOneFolderAreNeverReadOutsideTheProject) {
    TempProject place;
    place.write_file("outside/sub/.gitignore", "*.secret\n");
    place.write_file("proj/inside/sub/.gitignore", "*.log\n");
    const std::string root = place.path("proj");
    git(root, "init -q");
    place.symlink(place.path("outside"), "proj/link");
    const auto root_rules = FolderRules::for_project(root, IgnoreRules::git);
    const auto inside = FolderRules::for_sub_folder(root_rules, root, "inside/sub");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->check("a.log", false), EntryVerdict::hide);
    const auto through_link = FolderRules::for_sub_folder(root_rules, root, "link/sub");
    ASSERT_NE(through_link, nullptr);
    EXPECT_EQ(through_link->check("a.secret", false), EntryVerdict::show);
}

// Live updates list a changed folder again with the rules the whole scan gave it, and an edited
// .gitignore lists its folder again whole.
TEST(GitIgnoreRules, LiveUpdatesFollowTheSameRulesAsTheWholeScan) {
    TempProject project;
    const std::string root = project.root();
    git(root, "init -q");
    project.write_file(".gitignore", "skip/\n");
    project.write_file("skip/tracked", "x");
    project.write_file("a/x.log", "x");
    git(root, "add -f skip/tracked");
    const ScanOptions options{.ignore_rules = IgnoreRules::git};
    const auto tree = read_project_tree(root, options);
    ASSERT_TRUE(tree.has_value());

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<TreeChange> changes;
    auto watch = TreeWatch::start(root, *tree, {.scan = options}, [&](TreeChange change) {
        std::lock_guard lock(mutex);
        changes.push_back(std::move(change));
        arrived.notify_all();
    });
    ASSERT_TRUE(watch.has_value());
    // The latest listing of `folder` once one has arrived; three minutes at most.
    const auto listing_of = [&](const std::string& folder) -> std::optional<std::vector<std::string>> {
        std::optional<std::vector<std::string>> found;
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::minutes(3), [&] {
            for (const auto& change : changes) {
                for (const auto& update : change.folders) {
                    if (update.relative_path == folder) found = outline(update.listing);
                }
            }
            return found.has_value();
        });
        changes.clear();
        return found;
    };

    // Inside a folder Git ignores, only what Git tracks is shown.
    project.write_file("skip/untracked", "x");
    EXPECT_EQ(listing_of("skip"), (std::vector<std::string>{"tracked"}));

    // A new pattern hides what it matches below its folder, and taking it out shows it again.
    project.write_file(".gitignore", "skip/\n*.log\n");
    EXPECT_EQ(listing_of(""), (std::vector<std::string>{"a/", "skip/", "skip/tracked", ".gitignore"}));
    project.write_file(".gitignore", "skip/\n");
    EXPECT_EQ(listing_of(""),
              (std::vector<std::string>{"a/", "a/x.log", "skip/", "skip/tracked", ".gitignore"}));
}

TEST(GitWildmatch, FollowsGitsGlobRules) {
    struct Case {
        const char* pattern;
        const char* text;
        bool pathname;
        bool matches;
    };
    for (const auto& c : std::vector<Case>{
             {"foo/**/bar", "foo/bar", true, true},
             {"foo/**/bar", "foo/a/b/bar", true, true},
             {"foo/*/bar", "foo/a/b/bar", true, false},
             {"foo*", "foo/bar", true, false},
             {"foo*", "foo/bar", false, true},
             {"**/foo", "a/b/foo", true, true},
             {"foo/**", "foo/a/b", true, true},
             {"a[b-d]e", "ace", true, true},
             {"a[!b-d]e", "ace", true, false},
             {"a[/]b", "a/b", true, false},
             {"[[:upper:]]x", "Qx", true, true},
             {"\\*", "*", true, true},
             {"\\*", "a", true, false},
             {"abc\\", "abc", true, false},
             {"*a*b*c*d*e*f*g*h*i*j*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true,
              false},
         }) {
        EXPECT_EQ(git_wildmatch(c.pattern, c.text, c.pathname), c.matches)
            << c.pattern << " " << c.text;
    }
}

}  // namespace
}  // namespace tessarel::project
