// Starts the windowed application and runs it until the main window closes.
#pragma once

#include "cli/command_line.hpp"

namespace tessarel::host {

// Returns the process exit status: 0 when the window was closed or the running instance took
// the request, non-zero when start failed.
int run_application(const LaunchOptions& options);

}  // namespace tessarel::host
