/*
 * Picks the web view's data and cache folders in priority order: an explicit data directory, then
 * a fresh temporary folder for automation, then the user's data and cache homes. Only the
 * temporary case fills the third field.
 */
#include "gtk/data_folders.hpp"

#include <glib.h>

#include <string>

#include "config.hpp"

namespace tessarel::host::gtk {

std::expected<DataFolders, std::string> choose_data_folders(const Options& options) {
    if (options.data_dir) {
        return DataFolders{*options.data_dir / "data", *options.data_dir / "cache", {}};
    }
    if (options.automation) {
        g_autoptr(GError) error = nullptr;
        // g_dir_make_tmp replaces the trailing XXXXXX with unique characters inside GLib's
        // temporary directory; on failure it returns null and sets error, which the next branch
        // reads.
        g_autofree gchar* made = g_dir_make_tmp("tessarel-automation-XXXXXX", &error);
        if (made == nullptr) {
            return std::unexpected("could not make a temporary data folder: " +
                                   std::string(error->message));
        }
        const std::filesystem::path base(made);
        return DataFolders{base / "data", base / "cache", base};
    }
    const std::string name(config::identifier);
    return DataFolders{std::filesystem::path(g_get_user_data_dir()) / name,
                       std::filesystem::path(g_get_user_cache_dir()) / name,
                       {}};
}

}  // namespace tessarel::host::gtk
