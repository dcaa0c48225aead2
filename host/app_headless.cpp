// run_application for builds without the window (TESSAREL_GUI=OFF).
#include <cstdio>

#include "app.hpp"

namespace tessarel::host {

int run_application(const LaunchOptions&) {
    std::fputs("error: running the application failed: this build has no window; "
               "use `tessarel invoke COMMAND [JSON]`\n",
               stderr);
    return 1;
}

}  // namespace tessarel::host
