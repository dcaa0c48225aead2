// Runs host command jobs on worker threads, several at once, and hands each outcome back on the
// main context of the thread that made the runner. Two lanes: scans run on their own threads at a
// lower CPU priority, so that interactive commands never wait behind them, neither in a queue
// nor for the processor. GLib only, no GTK.
#pragma once

#include <glib.h>

#include <functional>

#include "commands/command_table.hpp"

namespace tessarel::host::gtk {

class CommandRunner {
  public:
    using Done = std::function<void(CommandOutcome)>;

    // `threads` scan threads; the interactive lane has threads of its own.
    explicit CommandRunner(int threads);
    // Jobs still running are abandoned, not waited for: the process is ending.
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Starts `job` on the pool; `done` later receives its outcome on the main context. A job that
    // throws answers the exception's text as its message.
    void run(CommandJob job, Done done, CommandLane lane = CommandLane::scan);

  private:
    GThreadPool* pool_;         // scans: exclusive threads, lower priority
    GThreadPool* interactive_;  // everything else
    GMainContext* main_context_;
};

}  // namespace tessarel::host::gtk
