// The worker pool of the bridge, run on a real GLib main loop (no display needed).
#include "gtk/command_runner.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace tessarel::host::gtk {
namespace {

// Runs the default main loop until `count` outcomes have arrived, and records them in arrival
// order together with the thread each arrived on.
struct Arrivals {
    explicit Arrivals(int count) : expected(count) {}

    CommandRunner::Done collect() {
        return [this](CommandOutcome outcome) {
            outcomes.push_back(std::move(outcome));
            threads.push_back(std::this_thread::get_id());
            if (static_cast<int>(outcomes.size()) == expected) g_main_loop_quit(loop);
        };
    }
    void wait() { g_main_loop_run(loop); }
    ~Arrivals() { g_main_loop_unref(loop); }

    int expected;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<CommandOutcome> outcomes;
    std::vector<std::thread::id> threads;
};

TEST(CommandRunner, RunsJobsOffTheMainThreadAndAnswersOnIt) {
    CommandRunner runner(4);
    Arrivals arrivals(3);
    std::vector<std::thread::id> job_threads(2);
    runner.run(
        [&] {
            job_threads[0] = std::this_thread::get_id();
            return CommandOutcome("[1]");
        },
        arrivals.collect());
    runner.run(
        [&] {
            job_threads[1] = std::this_thread::get_id();
            return CommandOutcome(std::unexpect, "Project folder does not exist.");
        },
        arrivals.collect());
    runner.run([]() -> CommandOutcome { throw std::runtime_error("disk on fire"); },
               arrivals.collect());
    arrivals.wait();

    const auto main_thread = std::this_thread::get_id();
    for (const auto thread : arrivals.threads) EXPECT_EQ(thread, main_thread);
    for (const auto thread : job_threads) EXPECT_NE(thread, main_thread);

    std::vector<CommandOutcome> expected{
        CommandOutcome("[1]"), CommandOutcome(std::unexpect, "Project folder does not exist."),
        CommandOutcome(std::unexpect, "disk on fire")};
    for (const auto& outcome : expected) {
        EXPECT_NE(std::ranges::find(arrivals.outcomes, outcome), arrivals.outcomes.end());
    }
}

TEST(CommandRunner, RunsSeveralJobsAtOnceAndAFastOneIsNotHeldUpBySlowOnes) {
    CommandRunner runner(3);
    Arrivals arrivals(3);
    std::mutex mutex;
    std::condition_variable changed;
    bool fast_done = false;
    // The two slow jobs finish only after the fast job has been answered on the main loop, so
    // they all ran at the same time. The wait is bounded so that a fault fails, not hangs.
    auto slow = [&]() -> CommandOutcome {
        std::unique_lock lock(mutex);
        const bool waited =
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return fast_done; });
        return waited ? CommandOutcome("\"slow\"") : CommandOutcome(std::unexpect, "held up");
    };
    runner.run(slow, arrivals.collect());
    runner.run(slow, arrivals.collect());
    auto collect = arrivals.collect();
    runner.run([] { return CommandOutcome("\"fast\""); },
               [&](CommandOutcome outcome) {
                   {
                       std::lock_guard lock(mutex);
                       fast_done = true;
                   }
                   changed.notify_all();
                   collect(std::move(outcome));
               });
    arrivals.wait();

    ASSERT_EQ(arrivals.outcomes.size(), 3u);
    EXPECT_EQ(arrivals.outcomes[0], CommandOutcome("\"fast\""));
    EXPECT_EQ(arrivals.outcomes[1], CommandOutcome("\"slow\""));
    EXPECT_EQ(arrivals.outcomes[2], CommandOutcome("\"slow\""));
}

int own_niceness() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Every scan thread busy and more scans queued: an interactive job still runs at once, at the
// process's own priority, while scans run at a lower one.
TEST(CommandRunner, InteractiveJobsNeverWaitBehindScans) {
    CommandRunner runner(2);
    constexpr int scans = 6;
    Arrivals arrivals(scans + 1);
    std::mutex mutex;
    std::condition_variable changed;
    bool interactive_done = false;
    std::vector<int> scan_niceness;
    auto scan = [&]() -> CommandOutcome {
        std::unique_lock lock(mutex);
        scan_niceness.push_back(own_niceness());
        const bool waited =
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return interactive_done; });
        return waited ? CommandOutcome("\"scan\"") : CommandOutcome(std::unexpect, "held up");
    };
    for (int i = 0; i < scans; ++i) runner.run(scan, arrivals.collect(), CommandLane::scan);
    int interactive_niceness = -100;
    auto collect = arrivals.collect();
    runner.run(
        [&] {
            interactive_niceness = own_niceness();
            return CommandOutcome("\"preview\"");
        },
        [&](CommandOutcome outcome) {
            {
                std::lock_guard lock(mutex);
                interactive_done = true;
            }
            changed.notify_all();
            collect(std::move(outcome));
        },
        CommandLane::interactive);
    arrivals.wait();

    ASSERT_EQ(arrivals.outcomes.size(), static_cast<std::size_t>(scans + 1));
    EXPECT_EQ(arrivals.outcomes[0], CommandOutcome("\"preview\""));
    for (int i = 1; i <= scans; ++i) EXPECT_EQ(arrivals.outcomes[i], CommandOutcome("\"scan\""));
    const int base = own_niceness();
    EXPECT_EQ(interactive_niceness, base);
    ASSERT_EQ(scan_niceness.size(), static_cast<std::size_t>(scans));
    for (const int niceness : scan_niceness) EXPECT_EQ(niceness, std::min(base + 10, 19));
}

TEST(CommandLanes, ScansAloneTakeTheScanLane) {
    EXPECT_EQ(command_lane("read_project_tree"), CommandLane::scan);
    // A project's first levels are a few folders that the window waits for.
    const auto tree = [](nlohmann::json args) { return command_lane("read_project_tree", args); };
    EXPECT_EQ(tree({{"rootPath", "/p"}}), CommandLane::scan);
    EXPECT_EQ(tree({{"rootPath", "/p"}, {"levels", "all"}}), CommandLane::scan);
    EXPECT_EQ(tree({{"rootPath", "/p"}, {"levels", "2"}}), CommandLane::interactive);
    EXPECT_EQ(command_lane("read_file_preview", {{"levels", "2"}}), CommandLane::interactive);
    for (const auto* name : {"read_file_preview", "write_file_text", "select_project_root"}) {
        EXPECT_EQ(command_lane(name), CommandLane::interactive) << name;
    }
}

}  // namespace
}  // namespace tessarel::host::gtk
