// Following and stopping a scan by its id: read_scan_progress, cancel_scan, and read_project_tree
// with a scanId, on a real folder.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/scan_registry.hpp"

namespace tessarel::host {
namespace {

// Decodes the arguments and runs the command on this thread. A decoding failure gets the prefix
// "decoding: ", so tests can tell it apart from the command's own error.
CommandOutcome run(std::string_view name, const nlohmann::json& args,
                   const CommandContext& context = {}) {
    auto job = prepare_command(name, args, context);
    if (!job) return std::unexpected("decoding: " + job.error());
    return (*job)();
}

// A fresh folder under /tmp for one test, removed with everything in it when the object goes.
class Folder {
  public:
    Folder() {
        // mkdtemp fills in the X's in place, so the pattern must be a writable array rather than a
        // string literal.
        char pattern[] = "/tmp/tessarel-scan-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~Folder() { std::filesystem::remove_all(root_); }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
};

// A cancel for an id with no running scan is kept and marks the next scan started under that id.
// Progress reads the running scan's entries counter and is empty once its handle is gone.
TEST(ScanRegistry, ACancelBeforeTheScanStartsStillStopsIt) {
    ScanRegistry registry;
    EXPECT_EQ(registry.progress("a"), std::nullopt);
    registry.cancel("a");
    {
        const auto scan = registry.start("a");
        EXPECT_TRUE(scan.control().cancelled);
        EXPECT_EQ(registry.progress("a"), 0u);
        scan.control().entries = 7;
        EXPECT_EQ(registry.progress("a"), 7u);
        const auto other = registry.start("b");
        EXPECT_FALSE(other.control().cancelled);
    }
    // Leaving the block destroyed both handles, so the id is no longer registered.
    EXPECT_EQ(registry.progress("a"), std::nullopt);
    // Used up: the next scan under the same id runs.
    EXPECT_FALSE(registry.start("a").control().cancelled);
}

// Destroying the second handle must not unregister the first: progress still reads the first one's
// 3, and a cancel still reaches it.
TEST(ScanRegistry, ASecondScanUnderARunningIdLeavesTheFirstRegistered) {
    ScanRegistry registry;
    const auto first = registry.start("a");
    { const auto second = registry.start("a"); }
    first.control().entries = 3;
    EXPECT_EQ(registry.progress("a"), 3u);
    registry.cancel("a");
    EXPECT_TRUE(first.control().cancelled);
}

// cancel_scan answers "null" even when no scan is running. That waiting cancel makes the next scan
// under scan-1 fail with the message. After that, progress has nothing, and a second read lists
// the one file.
TEST(ScanCommands, CancelledScanAnswersTheCancelMessageAndProgressEnds) {
    Folder folder;
    std::ofstream(folder.root() + "/a.txt") << "";
    EXPECT_EQ(run("cancel_scan", {{"scanId", "scan-1"}}), "null");
    EXPECT_EQ(run("read_project_tree", {{"rootPath", folder.root()}, {"scanId", "scan-1"}}).error(),
              "The scan was cancelled.");
    EXPECT_EQ(run("read_scan_progress", {{"scanId", "scan-1"}}), "null");
    const auto tree = run("read_project_tree", {{"rootPath", folder.root()}, {"scanId", "scan-1"}});
    ASSERT_TRUE(tree) << tree.error();
    EXPECT_EQ(nlohmann::json::parse(*tree).size(), 1u);
}

// Without scanId the empty folder answers "[]"; a numeric scanId and a missing one are decoding
// failures with these exact messages.
TEST(ScanCommands, ScanIdIsOptionalButMustBeText) {
    Folder folder;
    EXPECT_EQ(run("read_project_tree", {{"rootPath", folder.root()}}), "[]");
    EXPECT_EQ(run("read_project_tree", {{"rootPath", folder.root()}, {"scanId", 5}}).error(),
              "decoding: Invalid arguments for command read_project_tree: key scanId must be a "
              "string.");
    EXPECT_EQ(run("read_scan_progress", nlohmann::json::object()).error(),
              "decoding: Invalid arguments for command read_scan_progress: key scanId is "
              "missing.");
}

// The compact form, which starts with "TSRT", is sent only when the arguments ask for it and the
// context allows it; either one alone gives the plain JSON array.
TEST(ScanCommands, TheCompactFormOnlyWhereAskedForAndPossible) {
    Folder folder;
    std::ofstream(folder.root() + "/a.txt") << "";
    const nlohmann::json compact = {{"rootPath", folder.root()}, {"answerForm", "compact"}};
    const nlohmann::json plain = {{"rootPath", folder.root()}};
    EXPECT_TRUE(run("read_project_tree", compact, {.compact_tree = true})->starts_with("TSRT"));
    EXPECT_TRUE(run("read_project_tree", plain, {.compact_tree = true})->starts_with("[{"));
    EXPECT_TRUE(run("read_project_tree", compact)->starts_with("[{"));
}

// The first levels of a project: the same rules as the whole scan, the folders below left
// unlisted (no "children"), and no watch started for such a part.
TEST(ScanCommands, LevelsListsOnlyTheFirstLevelsOfFolders) {
    Folder folder;
    std::filesystem::create_directories(folder.root() + "/a/b/c");
    std::filesystem::create_directories(folder.root() + "/node_modules/m");
    std::ofstream(folder.root() + "/a/b/deep.txt") << "";
    std::ofstream(folder.root() + "/a/x.txt") << "";
    std::ofstream(folder.root() + "/top.txt") << "";
    // Counts calls to tree_scanned, the hook that starts a watch.
    int watched = 0;
    CommandContext context;
    context.tree_scanned = [&](std::string_view, const project::ProjectTree&,
                               const project::ScanOptions&) { ++watched; };
    // Runs read_project_tree, leaving `levels` out when it is empty, and parses the answer; a
    // failed command is reported by the expectation and parses as null.
    const auto tree = [&](std::string_view levels) {
        nlohmann::json args = {{"rootPath", folder.root()}};
        if (!levels.empty()) args["levels"] = levels;
        const auto answer = run("read_project_tree", args, context);
        EXPECT_TRUE(answer) << answer.error();
        return nlohmann::json::parse(answer.value_or("null"));
    };
    // What each folder shows: its entries' names, or "-" when it was not listed.
    const auto shape = [](const nlohmann::json& nodes) {
        std::string text;
        // A recursive lambda that takes itself as `self`. A file adds its path and a space, a
        // listed folder adds its path and its children in brackets, and an unlisted folder adds
        // "(-) ".
        const auto walk = [&](const auto& self, const nlohmann::json& list) -> void {
            for (const auto& node : list) {
                text += node.at("relativePath").get<std::string>();
                if (node.at("isDirectory").get<bool>()) {
                    if (!node.contains("children")) {
                        text += "(-) ";
                        continue;
                    }
                    text += "(";
                    self(self, node.at("children"));
                    text += ")";
                }
                text += " ";
            }
        };
        walk(walk, nodes);
        return text;
    };
    // node_modules never appears. With one level, "a" is shown unlisted; with two levels, a/b is
    // the unlisted one.
    EXPECT_EQ(shape(tree("1")), "a(-) top.txt ");
    EXPECT_EQ(shape(tree("2")), "a(a/b(-) a/x.txt ) top.txt ");
    EXPECT_EQ(watched, 0);
    // Leaving levels out or giving "all" scans everything, and the empty folder c is listed with
    // no entries as "a/b/c()". Only these three full scans reached tree_scanned; the partial ones
    // did not.
    EXPECT_EQ(shape(tree("")), "a(a/b(a/b/c() a/b/deep.txt ) a/x.txt ) top.txt ");
    EXPECT_EQ(shape(tree("all")), shape(tree("")));
    EXPECT_EQ(watched, 3);
    EXPECT_EQ(run("read_project_tree", {{"rootPath", folder.root()}, {"levels", "3"}}).error(),
              "decoding: Invalid arguments for command read_project_tree: key levels must be "
              "\"all\", \"1\" or \"2\".");
}

// A scan cancelled while it runs either stops with the message or, when the cancel came after
// its last folder, answers the whole tree; never a part of it.
TEST(ScanCommands, ACancelWhileTheScanRunsStopsItOrComesTooLate) {
    Folder folder;
    // 300 folders, each holding x with ten files inside it, give 12 entries apiece, so at most
    // 3600 in all.
    for (int i = 0; i < 300; ++i) {
        const auto dir = folder.root() + "/d" + std::to_string(i);
        std::filesystem::create_directories(dir + "/x");
        for (int j = 0; j < 10; ++j) std::ofstream(dir + "/x/f" + std::to_string(j)) << "";
    }
    CommandOutcome outcome;
    std::atomic<bool> done{false};
    std::thread scan([&] {
        outcome = run("read_project_tree", {{"rootPath", folder.root()}, {"scanId", "scan-2"}});
        done = true;
    });
    // Polls until the scan has registered under scan-2 (progress stops being "null"), then cancels
    // once. If the scan ends before that, the loop stops without a cancel.
    while (!done) {
        const auto progress = run("read_scan_progress", {{"scanId", "scan-2"}});
        ASSERT_TRUE(progress);
        if (*progress == "null") {
            std::this_thread::yield();
            continue;
        }
        EXPECT_LE(nlohmann::json::parse(*progress).at("entries").get<std::uint64_t>(), 300u * 12u);
        run("cancel_scan", {{"scanId", "scan-2"}});
        break;
    }
    scan.join();
    // The answer is either the whole tree with its 300 top folders or the cancel message; a
    // partial tree fails both checks.
    if (outcome) {
        EXPECT_EQ(nlohmann::json::parse(*outcome).size(), 300u);
    } else {
        EXPECT_EQ(outcome.error(), "The scan was cancelled.");
    }
}

}  // namespace
}  // namespace tessarel::host
