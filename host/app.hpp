// Starts the windowed application and runs it until the main window closes.
#pragma once

namespace tessarel::host {

// Returns the process exit status: 0 when the window was closed, non-zero when start failed.
int run_application(int argc, char** argv);

}  // namespace tessarel::host
