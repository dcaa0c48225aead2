// The worker pool of the bridge, run on a real GLib main loop (no display needed).
#include "gtk/command_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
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

}  // namespace
}  // namespace tessarel::host::gtk
