// The window application's command line, read while GTK starts.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace tessarel::host::gtk {

struct Options {
    // --data-dir=DIR: keep the web view's data (local storage) and cache under DIR instead of
    // the user's data and cache folders.
    std::optional<std::filesystem::path> data_dir;
    // --automation: WebKitWebDriver started us; allow it to drive the main view.
    bool automation = false;
};

// Starts GTK with the command line and takes our options out of it. Fails with the reason when
// the command line is wrong or there is no display.
std::expected<Options, std::string> start_gtk(int argc, char** argv);

}  // namespace tessarel::host::gtk
