// run_application for the windowed build: the window host is a shared object embedded in the
// executable (window_module.S), loaded from memory here, so that the command-line entry never
// pays for loading GTK and WebKitGTK.
#include <cstdio>
#include <span>

#include "app.hpp"
#include "window_module.hpp"

extern "C" const unsigned char tessarel_window_module_start[];
extern "C" const unsigned char tessarel_window_module_end[];

namespace tessarel::host {

int run_application(int argc, char** argv) {
    const std::span<const unsigned char> module(tessarel_window_module_start,
                                                tessarel_window_module_end);
    const auto entry = load_window_module(module, "tessarel_window_run");
    if (!entry) {
        std::fprintf(stderr, "error: running the application failed: %s\n", entry.error().c_str());
        return 1;
    }
    return (*entry)(argc, argv);
}

}  // namespace tessarel::host
