// The entry of the window module (the GTK + WebKitGTK host built as a shared object, which the
// executable loads only when it opens the window).
#include "app.hpp"

extern "C" __attribute__((visibility("default"))) int tessarel_window_run(
    const tessarel::host::LaunchOptions* options) {
    return tessarel::host::run_application(*options);
}
