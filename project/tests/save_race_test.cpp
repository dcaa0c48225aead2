// Saves against each other, against a process that swaps a folder for a link, and against a kill
// at any moment. The round counts are small here; bench/save runs the same tests with the
// counts of the targets (TESSAREL_ROUNDS).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <random>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "project/file_save.hpp"
#include "project/project_files.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::project {
namespace {

using testing::TempProject;

constexpr uid_t kNobody = 65534;
const std::string kConflict = "File changed on disk. Reload before saving.";

int rounds(int fallback) {
    const char* text = std::getenv("TESSAREL_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : fallback;
}

std::string version_of(const std::string& root, const std::string& relative) {
    const auto preview = build_file_preview(root, relative);
    return preview ? preview->version : "no version: " + preview.error();
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether some process waits for the flock of the file `inode`.
bool someone_waits_for(ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string tail = ":";
    tail += std::to_string(inode);
    tail += ' ';
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(tail) != std::string::npos)
            return true;
    }
    return false;
}

// Another save holds the file while this one starts: this one waits, then sees the new version.
TEST(OneWriterWins, ASaveWaitsForTheOneInProgressAndThenSeesItsChange) {
    TempProject project;
    project.write_file("a.txt", "old");
    const std::string version = version_of(project.root(), "a.txt");
    const int held = open(project.path("a.txt").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    struct stat info {};
    ASSERT_EQ(fstat(held, &info), 0);

    auto waiting = std::async(std::launch::async, [&] {
        const auto saved = save_file_text(project.root(), "a.txt", "mine", version);
        return saved ? std::string("saved") : saved.error();
    });
    bool waited = false;
    while (!waited && waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        waited = someone_waits_for(info.st_ino);
    }
    EXPECT_TRUE(waited) << "the save did not wait for the lock";
    ASSERT_EQ(pwrite(held, "theirs", 6, 0), 6);  // the other save's write
    close(held);
    EXPECT_EQ(waiting.get(), kConflict);
    EXPECT_EQ(project.read_file("a.txt"), "theirs");
}

// Two saves started together with the same version: exactly one succeeds, the file holds its text.
TEST(OneWriterWins, OfTwoSavesWithTheSameVersionExactlyOneSucceeds) {
    TempProject project;
    project.write_file("a.txt", "start");
    const int total = rounds(40);
    int failures = 0;
    for (int round = 0; round < total; ++round) {
        const std::string version = version_of(project.root(), "a.txt");
        std::latch start(2);
        const auto one = [&](std::string text) {
            start.arrive_and_wait();
            const auto saved = save_file_text(project.root(), "a.txt", text, version);
            return saved ? text : saved.error();
        };
        auto first = std::async(std::launch::async, one, std::string("first ").append(std::to_string(round)));
        auto second = std::async(std::launch::async, one, std::string("second ").append(std::to_string(round)));
        const std::string a = first.get();
        const std::string b = second.get();
        const std::string on_disk = project.read_file("a.txt");
        const bool ok = (a == kConflict && b == on_disk) || (b == kConflict && a == on_disk);
        if (!ok) ++failures;
        EXPECT_TRUE(ok) << "round " << round << ": " << a << " / " << b << " / " << on_disk;
        if (failures > 3) break;
    }
    EXPECT_EQ(names_in(project.root()), std::vector<std::string>{"a.txt"});
    std::printf("two saves with one version: %d rounds, %d with other than one success\n", total,
                failures);
}

// A swapper, running as another user, exchanges a folder of the project with a link to a
// folder outside it as fast as it can, while previews and saves go through that folder.
TEST(Beneath, ASwappedFolderNeverLeadsOutOfTheProject) {
    if (geteuid() != 0) GTEST_SKIP() << "the swapper runs as another user";
    TempProject place;
    place.write_file("outside/secret.txt", "SECRET");
    place.write_file("outside/target.txt", "untouched");
    for (const char* name : {"outside/secret.txt", "outside/target.txt"}) {
        ASSERT_EQ(chmod(place.path(name).c_str(), 0600), 0);
    }
    ASSERT_EQ(chmod(place.path("outside").c_str(), 0700), 0);
    place.write_file("proj/d/secret.txt", "inside");
    place.write_file("proj/d/target.txt", "inside target");
    place.symlink(place.path("outside"), "proj/swap");
    const std::string root = place.path("proj");
    for (const char* name : {"proj", "proj/d", "proj/d/secret.txt", "proj/d/target.txt"}) {
        ASSERT_EQ(chown(place.path(name).c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(lchown(place.path("proj/swap").c_str(), kNobody, kNobody), 0);

    std::optional<testing::LinkSwapper> swapper(std::in_place, root);

    const int total = rounds(300);
    int escapes = 0;
    int previews_inside = 0;
    int saves_inside = 0;
    for (int round = 0; round < total; ++round) {
        const auto preview = build_file_preview(root, "d/secret.txt");
        if (preview && preview->content != "inside") ++escapes;
        if (preview) ++previews_inside;
        const auto target = build_file_preview(root, "d/target.txt");
        const std::string version = target ? target->version : "none";
        if (save_file_text(root, "d/target.txt", "inside target", version)) ++saves_inside;
    }
    swapper.reset();

    struct stat target {};
    ASSERT_EQ(stat(place.path("outside/target.txt").c_str(), &target), 0);
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(place.read_file("outside/target.txt"), "untouched");
    EXPECT_EQ(target.st_uid, 0u);
    EXPECT_EQ(target.st_mode & 07777, 0600u);
    EXPECT_EQ(names_in(place.path("outside")),
              (std::vector<std::string>{"secret.txt", "target.txt"}));
    std::printf("swap race: %d rounds, %d escapes, %d previews and %d saves went through inside\n",
                total, escapes, previews_inside, saves_inside);
}

// The same without openat2: the walk that opens one component at a time.
TEST(Beneath, TheComponentWalkRefusesLinksToo) {
    TempProject place;
    place.write_file("outside/secret.txt", "SECRET");
    place.write_file("proj/real/in.txt", "inside");
    place.symlink("real", "proj/inner");
    place.symlink(place.path("outside"), "proj/out");
    const std::string root = place.path("proj");
    for (const bool walk : {false, true}) {
        force_component_walk(walk);
        const auto inside = build_file_preview(root, "inner/in.txt");
        EXPECT_EQ(inside ? inside->content : inside.error(), "inside");
        const auto out = build_file_preview(root, "out/secret.txt");
        EXPECT_EQ(out ? out->content : out.error(), "File preview must stay inside the project.");
        // Opened directly beneath the root, a link is never followed.
        const UniqueFd root_fd(open(root.c_str(), O_PATH | O_DIRECTORY));
        EXPECT_EQ(open_beneath(root_fd.get(), "out/secret.txt", O_RDONLY), walk ? -ENOTDIR : -ELOOP);
        EXPECT_EQ(open_beneath(root_fd.get(), "inner/in.txt", O_RDONLY), walk ? -ENOTDIR : -ELOOP);
        const int fd = open_beneath(root_fd.get(), "real/in.txt", O_RDONLY);
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
    }
    force_component_walk(false);
}

// Where a save can be killed: after each system call it makes, found by tracing the child.
// Answers the number of the stop at which the child was killed, or minus the number of stops
// it made if it finished first.
int save_killed_at_stop(const std::string& root, const std::string& text,
                        const std::string& version, int kill_at_stop) {
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        const auto saved = save_file_text(root, "a.txt", text, version);
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped before the save
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_EXITKILL);
    for (int stop = 1;; ++stop) {
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        waitpid(child, &status, 0);
        if (WIFEXITED(status)) return -stop;
        if (stop == kill_at_stop) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return stop;
        }
    }
}

// A save killed at every system call of it, entering and leaving: the file is always exactly
// the old or the new text, and nothing else is left once the next save has run.
TEST(NoLeftovers, ASaveKilledAtAnySystemCallLeavesTheOldOrTheNewText) {
    TempProject project;
    const std::string old_text = "the old text\n";
    const std::string new_text = "the new text, a little longer\n";
    int kills = 0;
    int strays_at_kill = 0;
    for (int stop = 1;; ++stop) {
        project.write_file("a.txt", old_text);
        const std::string version = version_of(project.root(), "a.txt");
        if (save_killed_at_stop(project.root(), new_text, version, stop) < 0) break;
        ++kills;
        const std::string now = project.read_file("a.txt");
        EXPECT_TRUE(now == old_text || now == new_text) << "stop " << stop << ": " << now;
        if (names_in(project.root()).size() != 1) ++strays_at_kill;
        // The next scan sweeps what the killed one left, as would the next save.
        if (stop % 2 == 0) {
            ASSERT_TRUE(read_project_tree(project.root(), ScanOptions{1}));
            EXPECT_EQ(names_in(project.root()), std::vector<std::string>{"a.txt"}) << "stop " << stop;
        }
        const auto saved =
            save_file_text(project.root(), "a.txt", now, version_of(project.root(), "a.txt"));
        EXPECT_TRUE(saved) << saved.error();
        EXPECT_EQ(names_in(project.root()), std::vector<std::string>{"a.txt"}) << "stop " << stop;
    }
    EXPECT_GT(kills, 20);
    std::printf("killed at each of %d system call stops: %d left a temporary until the next scan "
                "or save\n",
                kills, strays_at_kill);
}

// The same at random moments, for the bench's larger counts.
TEST(NoLeftovers, ASaveKilledAtRandomMomentsLeavesTheOldOrTheNewText) {
    TempProject project;
    const std::string old_text(20000, 'o');
    const std::string new_text(30000, 'n');
    std::mt19937 random(12345);
    const int total = rounds(30);
    int torn = 0;
    int finished = 0;
    int strays = 0;
    // The stops of a whole save (entering and leaving each of its system calls).
    project.write_file("a.txt", old_text);
    const int stops = -save_killed_at_stop(project.root(), new_text,
                                           version_of(project.root(), "a.txt"), 1 << 30);
    ASSERT_GT(stops, 20);
    for (int round = 0; round < total; ++round) {
        project.write_file("a.txt", old_text);
        const std::string version = version_of(project.root(), "a.txt");
        if (save_killed_at_stop(project.root(), new_text, version,
                                std::uniform_int_distribution<int>(1, stops)(random)) < 0) {
            ++finished;
        }
        const std::string now = project.read_file("a.txt");
        if (now != old_text && now != new_text) ++torn;
        if (names_in(project.root()).size() != 1) ++strays;
        ASSERT_TRUE(read_project_tree(project.root(), ScanOptions{1}));
        ASSERT_EQ(names_in(project.root()), std::vector<std::string>{"a.txt"});
        ASSERT_TRUE(save_file_text(project.root(), "a.txt", old_text,
                                   version_of(project.root(), "a.txt")));
        ASSERT_EQ(names_in(project.root()), std::vector<std::string>{"a.txt"});
    }
    EXPECT_EQ(torn, 0);
    std::printf("%d saves killed at a random one of their %d system call stops (%d finished "
                "first): %d torn, %d left a temporary until the next scan\n",
                total, stops, finished, torn, strays);
}

// The scan (a project opened, a folder listed again) removes the temporaries of saves that died
// from every folder it lists, hidden as they are; one that a live save holds stays, and so does
// a file of the user's that only looks like one.
TEST(NoLeftovers, AScanSweepsTheTemporariesOfSavesThatDied) {
    TempProject project;
    project.write_file("a.txt", "");
    project.write_file(".tessarel-save-0123456789abcdef", "dead");
    project.write_file("deep/er/.tessarel-save-00000000000000aa", "dead");
    project.write_file("deep/.tessarel-save-fedcba9876543210", "alive");
    project.write_file("deep/.tessarel-save-notes", "the user's");
    project.write_file("deep/.tessarel-save-0123456789ABCDEF", "the user's");
    const int held = open(project.path("deep/.tessarel-save-fedcba9876543210").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const auto tree = read_project_tree(project.root(), ScanOptions{2});
    ASSERT_TRUE(tree) << tree.error();
    EXPECT_EQ(testing::outline(*tree),
              (std::vector<std::string>{"deep/", "deep/er/", "deep/.tessarel-save-0123456789ABCDEF",
                                        "deep/.tessarel-save-notes", "a.txt"}));
    EXPECT_EQ(names_in(project.root()), (std::vector<std::string>{"a.txt", "deep"}));
    EXPECT_EQ(names_in(project.path("deep/er")), std::vector<std::string>{});
    EXPECT_EQ(names_in(project.path("deep")),
              (std::vector<std::string>{".tessarel-save-0123456789ABCDEF",
                                        ".tessarel-save-fedcba9876543210",
                                        ".tessarel-save-notes", "er"}));
    close(held);
    ASSERT_TRUE(read_project_tree(project.root(), ScanOptions{1}));
    EXPECT_EQ(names_in(project.path("deep")),
              (std::vector<std::string>{".tessarel-save-0123456789ABCDEF", ".tessarel-save-notes",
                                        "er"}));
}

// A temporary of a save is never part of the tree, whichever rules the scan follows.
TEST(NoLeftovers, ATemporaryNeverAppearsInTheTree) {
    TempProject project;
    project.write_file("a.txt", "");
    project.write_file(".tessarel-save-0123456789abcdef", "");
    project.write_file("sub/.tessarel-save-fedcba9876543210", "");
    std::string init = "git init -q '";
    init += project.root();
    init += '\'';
    ASSERT_EQ(std::system(init.c_str()), 0);
    for (const IgnoreRules rules : {IgnoreRules::names, IgnoreRules::git}) {
        const auto tree = read_project_tree(project.root(), ScanOptions{1, rules});
        ASSERT_TRUE(tree) << tree.error();
        EXPECT_EQ(testing::outline(*tree), (std::vector<std::string>{"sub/", "a.txt"}));
    }
}

}  // namespace
}  // namespace tessarel::project
