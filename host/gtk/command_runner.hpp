// Runs host command jobs on a pool of worker threads, several at once, and hands each outcome
// back on the main context of the thread that made the runner. GLib only, no GTK.
#pragma once

#include <glib.h>

#include <functional>

#include "commands/command_table.hpp"

namespace tessarel::host::gtk {

class CommandRunner {
  public:
    using Done = std::function<void(CommandOutcome)>;

    explicit CommandRunner(int threads);
    // Jobs still running are abandoned, not waited for: the process is ending.
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Starts `job` on the pool; `done` later receives its outcome on the main context. A job that
    // throws answers the exception's text as its message.
    void run(CommandJob job, Done done);

  private:
    GThreadPool* pool_;
    GMainContext* main_context_;
};

}  // namespace tessarel::host::gtk
