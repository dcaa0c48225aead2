#include "gtk/command_runner.hpp"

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

void work(gpointer data, gpointer) {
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

CommandRunner::CommandRunner(int threads)
    : pool_(g_thread_pool_new(work, nullptr, threads, FALSE, nullptr)),
      main_context_(g_main_context_ref_thread_default()) {}

CommandRunner::~CommandRunner() {
    g_thread_pool_free(pool_, TRUE, FALSE);
    g_main_context_unref(main_context_);
}

void CommandRunner::run(CommandJob job, Done done) {
    g_thread_pool_push(pool_, new Task(std::move(job), std::move(done), main_context_), nullptr);
}

}  // namespace tessarel::host::gtk
