// Live updates on real folders: what each kind of change lists again, new folders watched at
// once, ignored folders never watched, and the watch limit. Tests wait for the change they expect
// (never for a fixed time), so a slow machine only makes them slower.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/tree_scan.hpp"
#include "project/tree_watch.hpp"

namespace tessarel::project {
namespace {

using testing::outline;
using testing::TempProject;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

class Recorder {
  public:
    TreeWatch::Listener listener() {
        return [this](TreeChange change) {
            std::lock_guard lock(mutex_);
            changes_.push_back(std::move(change));
            changed_.notify_all();
        };
    }

    // Waits until `done` holds for the changes so far; false after three minutes without it.
    template <typename Done>
    bool wait_for(Done done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 180s, [&] { return done(changes_); });
    }

    // The outline of the latest listing of `folder`, or nothing if it was never listed.
    std::optional<Lines> latest(const std::string& folder) {
        std::lock_guard lock(mutex_);
        return latest_in(changes_, folder);
    }

    static std::optional<Lines> latest_in(const std::vector<TreeChange>& changes,
                                          const std::string& folder) {
        std::optional<Lines> found;
        for (const auto& change : changes) {
            for (const auto& update : change.folders) {
                if (update.relative_path == folder) found = outline(update.listing);
            }
        }
        return found;
    }

    // Waits until the latest listing of `folder` equals `expected`.
    bool wait_listing(const std::string& folder, const Lines& expected) {
        return wait_for([&](const std::vector<TreeChange>& changes) {
            return latest_in(changes, folder) == expected;
        });
    }

    std::vector<TreeChange> changes() {
        std::lock_guard lock(mutex_);
        return changes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TreeChange> changes_;
};

struct Watched {
    explicit Watched(const TempProject& project, WatchOptions options = {}) {
        auto tree = read_project_tree(project.root());
        EXPECT_TRUE(tree.has_value());
        auto started = TreeWatch::start(project.root(), *tree, options, recorder.listener());
        EXPECT_TRUE(started.has_value());
        watch = std::move(*started);
    }
    Recorder recorder;
    std::unique_ptr<TreeWatch> watch;
};

TEST(TreeWatch, CreatedDeletedAndRenamedEntriesListTheirFolderAgainAtAnyDepth) {
    TempProject project;
    project.write_file("a/b/c/old.txt", "");
    project.write_file("top.txt", "");
    Watched watched(project);

    project.write_file("a/b/c/new.txt", "x");
    EXPECT_TRUE(watched.recorder.wait_listing("a/b/c", {"new.txt", "old.txt"}));

    ASSERT_EQ(::unlink(project.path("a/b/c/old.txt").c_str()), 0);
    EXPECT_TRUE(watched.recorder.wait_listing("a/b/c", {"new.txt"}));

    ASSERT_EQ(::rename(project.path("top.txt").c_str(), project.path("renamed.txt").c_str()), 0);
    // The root's listing leaves its sub-folders unlisted: the page keeps what it has for them.
    EXPECT_TRUE(watched.recorder.wait_listing("", {"a/ (not listed)", "renamed.txt"}));
}

// Folders are watched and listed again by their names as the file system has them: one that is
// not valid UTF-8 is not mistaken for the real folder its text would name.
TEST(TreeWatch, FoldersWhoseNamesAreNotUtf8AreWatchedUnderTheirOwnNames) {
    TempProject project;
    project.write_file("d\xFF/old.txt", "");
    project.write_file("d\xEF\xBF\xBD/decoy.txt", "");
    Watched watched(project);

    project.write_file("d\xFF/new\xFE.txt", "x");
    EXPECT_TRUE(watched.recorder.wait_listing("d\xFF", {"new\xFE.txt", "old.txt"}));
    project.write_file("d\xFF/made/deep.txt", "");
    EXPECT_TRUE(watched.recorder.wait_listing("d\xFF/made", {"deep.txt"}));
    EXPECT_EQ(watched.recorder.latest("d\xEF\xBF\xBD"), std::nullopt);
}

// A temporary that a killed save left behind (its name appears, nobody holds it) goes with the
// listing its appearance causes, instead of waiting for the next save in that folder.
TEST(TreeWatch, ATemporaryOfASaveThatDiedIsSweptWhenItsFolderIsListedAgain) {
    TempProject project;
    project.write_file("src/a.txt", "");
    Watched watched(project);
    project.write_file("src/.tessarel-save-0123456789abcdef", "left by a killed save");
    project.write_file("src/b.txt", "");
    EXPECT_TRUE(watched.recorder.wait_listing("src", {"a.txt", "b.txt"}));
    EXPECT_TRUE(watched.recorder.wait_for([&](const std::vector<TreeChange>&) {
        return !std::filesystem::exists(project.path("src/.tessarel-save-0123456789abcdef"));
    }));
}

TEST(TreeWatch, NewFoldersComeWithTheirSubtreeAndAreWatchedAtOnce) {
    TempProject project;
    project.mkdirp("a");
    Watched watched(project);

    // Made elsewhere and moved in whole, so that no event inside it could have been seen.
    project.write_file("staging/new/deep/file.txt", "");
    ASSERT_EQ(::rename(project.path("staging/new").c_str(), project.path("a/new").c_str()), 0);
    EXPECT_TRUE(watched.recorder.wait_listing("a/new", {"deep/", "deep/file.txt"}));
    EXPECT_TRUE(watched.recorder.wait_listing("a", {"new/ (not listed)"}));

    project.write_file("a/new/deep/second.txt", "");
    EXPECT_TRUE(watched.recorder.wait_listing("a/new/deep", {"file.txt", "second.txt"}));
}

TEST(TreeWatch, AFolderMovedBetweenFoldersIsWatchedUnderItsNewPath) {
    TempProject project;
    project.write_file("x/sub/inner.txt", "");
    project.mkdirp("y");
    Watched watched(project);

    ASSERT_EQ(::rename(project.path("x/sub").c_str(), project.path("y/sub").c_str()), 0);
    EXPECT_TRUE(watched.recorder.wait_listing("x", {}));
    EXPECT_TRUE(watched.recorder.wait_listing("y/sub", {"inner.txt"}));

    project.write_file("y/sub/later.txt", "");
    EXPECT_TRUE(watched.recorder.wait_listing("y/sub", {"inner.txt", "later.txt"}));
}

TEST(TreeWatch, ABurstEndsWithEveryFileListedAndWrittenFilesReported) {
    TempProject project;
    project.write_file("burst/keep.txt", "");
    Watched watched(project);

    Lines expected;
    for (int i = 0; i < 2000; ++i) {
        std::string name = "f";  // built in steps: g++ 12 warns falsely on "f" + to_string
        name += std::to_string(10000 + i);
        project.write_file("burst/" + name, "x");
        expected.push_back(name);
    }
    expected.push_back("keep.txt");
    EXPECT_TRUE(watched.recorder.wait_listing("burst", expected));

    project.write_file("burst/keep.txt", "changed");
    EXPECT_TRUE(watched.recorder.wait_for([](const std::vector<TreeChange>& changes) {
        return !changes.empty() && changes.back().modified == Lines{"burst/keep.txt"};
    }));
}

TEST(TreeWatch, MoreWrittenFilesThanTheLimitAreReportedAsMany) {
    TempProject project;
    // A quiet time no machine stalls for keeps all writes in one burst.
    Watched watched(project, WatchOptions{.quiet = 10s, .longest = 120s});
    for (std::size_t i = 0; i <= kModifiedLimit; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        project.write_file(name, "x");
    }
    EXPECT_TRUE(watched.recorder.wait_for([](const std::vector<TreeChange>& changes) {
        return changes.size() == 1;
    }));
    const auto changes = watched.recorder.changes();
    EXPECT_TRUE(changes[0].many_modified);
    EXPECT_TRUE(changes[0].modified.empty());
}

TEST(TreeWatch, IgnoredFoldersAreNeitherWatchedNorListed) {
    TempProject project;
    project.write_file("node_modules/pkg/index.js", "");
    project.write_file("src/main.c", "");
    Watched watched(project);
    EXPECT_EQ(watched.watch->watched_folders(), 2u);  // the root and src

    project.write_file("node_modules/pkg/other.js", "");
    project.write_file("src/new.c", "");
    EXPECT_TRUE(watched.recorder.wait_listing("src", {"main.c", "new.c"}));
    for (const auto& change : watched.recorder.changes()) {
        for (const auto& update : change.folders) {
            EXPECT_FALSE(update.relative_path.starts_with("node_modules")) << update.relative_path;
        }
    }
}

TEST(TreeWatch, TheWatchLimitStopsLiveUpdatesWithOneReport) {
    TempProject project;
    for (const char* folder : {"a", "b", "c"}) project.mkdirp(folder);
    {
        // Reached at the start: reported at once.
        Watched watched(project, WatchOptions{.max_folders = 2});
        const auto changes = watched.recorder.changes();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_TRUE(changes[0].stopped);
        EXPECT_EQ(watched.watch->watched_folders(), 0u);
    }
    // Reached by a new folder: the change is reported with the stop, and nothing after it.
    Watched watched(project, WatchOptions{.max_folders = 4});
    project.mkdirp("d");
    EXPECT_TRUE(watched.recorder.wait_for([](const std::vector<TreeChange>& changes) {
        return !changes.empty() && changes.back().stopped;
    }));
    project.write_file("a/after.txt", "");
    project.mkdirp("e");
    watched.watch.reset();  // joins the thread: any further report would have been made by now
    const auto changes = watched.recorder.changes();
    EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                            [](const TreeChange& c) { return c.stopped; }),
              1);
    EXPECT_TRUE(changes.back().stopped);
}

TEST(TreeWatch, ADeletedFolderDropsOutOfItsParentsListing) {
    TempProject project;
    project.write_file("p/gone/x.txt", "");
    project.write_file("p/stay.txt", "");
    Watched watched(project);
    std::filesystem::remove_all(project.path("p/gone"));
    EXPECT_TRUE(watched.recorder.wait_listing("p", {"stay.txt"}));
}

TEST(TreeWatch, TheProjectFolderDeletedOrMovedAwayIsReportedOnceAndEndsWatching) {
    const std::vector<std::pair<std::string, std::function<void(const TempProject&)>>> cases = {
        {"deleted", [](const TempProject& p) { std::filesystem::remove_all(p.path("proj")); }},
        {"moved", [](const TempProject& p) { std::filesystem::rename(p.path("proj"), p.path("elsewhere")); }},
    };
    for (const auto& [name, take_away] : cases) {
        TempProject project;
        project.write_file("proj/a/x.txt", "");
        const auto tree = read_project_tree(project.path("proj"));
        ASSERT_TRUE(tree.has_value());
        Recorder recorder;
        auto watch = TreeWatch::start(project.path("proj"), *tree, {}, recorder.listener());
        ASSERT_TRUE(watch.has_value());
        take_away(project);
        EXPECT_TRUE(recorder.wait_for([](const std::vector<TreeChange>& changes) {
            return !changes.empty() && changes.back().root_gone;
        })) << name;
        project.write_file(name == "moved" ? "elsewhere/after.txt" : "proj/after.txt", "");
        watch->reset();
        const auto changes = recorder.changes();
        EXPECT_EQ(std::count_if(changes.begin(), changes.end(), [](const TreeChange& c) { return c.root_gone; }), 1)
            << name;
        EXPECT_TRUE(changes.back().root_gone) << name;
        EXPECT_FALSE(changes.back().stopped) << name;
    }
}

}  // namespace
}  // namespace tessarel::project
