// run_application for the windowed build: the window host is a shared module installed with the
// executable (host/gtk), loaded here only when the window opens, so that the command-line entry
// never pays for loading GTK and WebKitGTK.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app.hpp"
#include "window_module.hpp"

namespace tessarel::host {

int run_application(const LaunchOptions& options) {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "error: running the application failed: cannot find the executable: %s\n",
                     error.message().c_str());
        return 1;
    }
    const auto candidates = window_module_candidates(
        executable.parent_path(), TESSAREL_WINDOW_MODULE_DIR, TESSAREL_WINDOW_MODULE_NAME);
    const auto module = find_window_module(candidates);
    if (!module) {
        std::fprintf(stderr,
                     "error: running the application failed: the window module %s is missing "
                     "(looked in %s and %s)\n",
                     TESSAREL_WINDOW_MODULE_NAME, candidates[0].parent_path().c_str(),
                     candidates[1].parent_path().c_str());
        return 1;
    }
    const auto entry = load_window_module(*module, "tessarel_window_run");
    if (!entry) {
        std::fprintf(stderr, "error: running the application failed: %s\n", entry.error().c_str());
        return 1;
    }
    return (*entry)(&options);
}

}  // namespace tessarel::host
