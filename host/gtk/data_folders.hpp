// Where the web view keeps the page's local storage and its cache.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "gtk/options.hpp"

namespace tessarel::host::gtk {

struct DataFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
    // Set for an automation session's throw-away folder, which goes when the process ends.
    std::filesystem::path temporary;
};

// --data-dir=DIR: DIR/data and DIR/cache. Automation without --data-dir: a fresh temporary
// folder, never the user's. Otherwise the user's data and cache homes, named by the
// application identifier, so the page's data survives restarts and updates. Fails only when the
// temporary folder cannot be made.
std::expected<DataFolders, std::string> choose_data_folders(const Options& options);

}  // namespace tessarel::host::gtk
