// The tree scan against folders swapped for links: every folder it does not keep open is opened
// beneath the root, one component after the other and no link followed, so neither a full scan
// nor the rescan of one folder ever lists a name from outside the project.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/io_seams.hpp"
#include "project/project_files.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::project {
namespace {

using testing::outline;
using testing::TempProject;
using Lines = std::vector<std::string>;

constexpr uid_t kNobody = 65534;

int rounds(int fallback) {
    const char* text = std::getenv("TESSAREL_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : fallback;
}

bool names_outside(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("outside-secret") != std::string::npos;
    });
}

// Keeps no folder open for the test's length, so that every folder below the root takes the
// way a scan takes past its kept-open limit.
struct NothingKeptOpen {
    NothingKeptOpen() { seams::kept_open_limit = 0; }
    ~NothingKeptOpen() { seams::kept_open_limit = 128; }
};

// The project proj holds d/sub/inside.txt and swap, a link to outside, which holds
// sub/outside-secret.txt.
struct SwapPlace {
    SwapPlace() {
        place.write_file("outside/sub/outside-secret.txt", "");
        place.write_file("proj/d/sub/inside.txt", "");
        place.symlink(place.path("outside"), "proj/swap");
    }
    TempProject place;
    std::string root = place.path("proj");
};

// A swapper, running as another user, exchanges the folder d with the link as fast as it can
// while the scan runs again and again (serial and parallel walks).
TEST(ScanBeneath, ASwappedFolderNeverListsNamesFromOutside) {
    if (geteuid() != 0) GTEST_SKIP() << "the swapper runs as another user";
    SwapPlace swap_place;
    TempProject& place = swap_place.place;
    const std::string& root = swap_place.root;
    ASSERT_EQ(chmod(place.path("outside").c_str(), 0700), 0);
    for (const char* name : {"proj", "proj/d"}) {
        ASSERT_EQ(chown(place.path(name).c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(lchown(place.path("proj/swap").c_str(), kNobody, kNobody), 0);

    std::optional<testing::LinkSwapper> swapper(std::in_place, root);

    const NothingKeptOpen nothing_kept_open;
    const int total = rounds(2000);
    int escapes = 0;
    int inside_listed = 0;
    int failed = 0;
    for (int round = 0; round < total; ++round) {
        const auto tree = read_project_tree(root, ScanOptions{.threads = 1u + round % 2});
        if (!tree) {
            ++failed;
            continue;
        }
        const Lines lines = outline(*tree);
        if (names_outside(lines)) ++escapes;
        if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.ends_with("sub/inside.txt");
            })) {
            ++inside_listed;
        }
    }
    swapper.reset();
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_GT(inside_listed, 0);
    std::printf("scan swap race: %d rounds, %d listed names from outside, %d listed the inside\n",
                total, escapes, inside_listed);
}

// A folder listed again on its own (a live update) is opened beneath the project root: through
// a link it is not listed at all, and the walk below it keeps to the same rule.
TEST(ScanBeneath, AFolderListedAgainIsOpenedBeneathTheProjectRoot) {
    SwapPlace swap_place;
    const std::string& root = swap_place.root;
    for (const bool walk : {false, true}) {
        force_component_walk(walk);
        for (const int kept : {128, 0}) {
            seams::kept_open_limit = kept;
            const auto inside =
                read_project_tree(root + "/d", {.threads = 1, .project_root = root});
            ASSERT_TRUE(inside) << inside.error();
            EXPECT_EQ(outline(*inside), (Lines{"sub/", "sub/inside.txt"}));
            for (const char* through_link : {"/swap", "/swap/sub"}) {
                const auto outside =
                    read_project_tree(root + through_link, {.threads = 1, .project_root = root});
                ASSERT_FALSE(outside) << through_link << ": " << outline(*outside).size();
                EXPECT_NE(outside.error().find("Could not read project folder"), std::string::npos)
                    << outside.error();
            }
        }
    }
    seams::kept_open_limit = 128;
    force_component_walk(false);
}

}  // namespace
}  // namespace tessarel::project
