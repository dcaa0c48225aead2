#include "gtk/command_runner.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <string>

namespace tessarel::host::gtk {
namespace {

// One job on its way: to the pool and back. Holds its own reference to the main context, so a
// job that outlives the runner still has somewhere to post.
struct Task {
    Task(CommandJob job, CommandRunner::Done done, GMainContext* context)
        : job(std::move(job)), done(std::move(done)), main_context(g_main_context_ref(context)) {}
    ~Task() { g_main_context_unref(main_context); }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    CommandJob job;
    CommandRunner::Done done;
    GMainContext* main_context;
    CommandOutcome outcome;
};

CommandOutcome run_guarded(const CommandJob& job) noexcept {
    try {
        return job();
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("The command failed unexpectedly."));
    }
}

gboolean deliver(gpointer data) {
    auto* task = static_cast<Task*>(data);
    task->done(std::move(task->outcome));
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<Task*>(data);
}

// Scan threads yield the processor to everything else of the process (niceness 10 more). The value is per thread
// on Linux, and the scan's own helper threads inherit it.
constexpr int scan_niceness = 10;
constexpr int interactive_threads = 2;

void lower_priority_once() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(current + scan_niceness, 19));
}

void work(gpointer data, gpointer lane) {
    if (GPOINTER_TO_INT(lane) == static_cast<int>(CommandLane::scan)) lower_priority_once();
    auto* task = static_cast<Task*>(data);
    task->outcome = run_guarded(task->job);
    task->job = nullptr;  // release the arguments here, off the main thread
    // Always through a source on the main context. g_main_context_invoke would run `deliver` right
    // here on the worker whenever the main context is not yet owned by a running loop (it is also
    // the worker's default context), answering on the wrong thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, deliver, task, delete_task);
    g_source_attach(source, task->main_context);
    g_source_unref(source);
}

}  // namespace

// The scan pool's threads are exclusive: a lowered thread is never lent to the interactive lane.
CommandRunner::CommandRunner(int threads)
    : pool_(g_thread_pool_new(work, GINT_TO_POINTER(static_cast<int>(CommandLane::scan)), threads,
                              TRUE, nullptr)),
      interactive_(g_thread_pool_new(work,
                                     GINT_TO_POINTER(static_cast<int>(CommandLane::interactive)),
                                     interactive_threads, FALSE, nullptr)),
      main_context_(g_main_context_ref_thread_default()) {}

CommandRunner::~CommandRunner() {
    g_thread_pool_free(interactive_, TRUE, FALSE);
    g_thread_pool_free(pool_, TRUE, FALSE);
    g_main_context_unref(main_context_);
}

void CommandRunner::run(CommandJob job, Done done, CommandLane lane) {
    g_thread_pool_push(lane == CommandLane::scan ? pool_ : interactive_,
                       new Task(std::move(job), std::move(done), main_context_), nullptr);
}

}  // namespace tessarel::host::gtk
