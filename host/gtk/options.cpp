/*
 * Parses the window application's command line through GTK's own option parsing, which also opens
 * the display, and turns the two known options into Options. Any argument left over is an error.
 */
#include "gtk/options.hpp"

#include <gtk/gtk.h>

#include "config.hpp"

namespace tessarel::host::gtk {

std::expected<Options, std::string> start_gtk(int argc, char** argv) {
    g_autofree gchar* data_dir = nullptr;
    gboolean automation = FALSE;
    GOptionEntry entries[] = {
        {"data-dir", 0, 0, G_OPTION_ARG_FILENAME, &data_dir,
         "Keep the web view's data and cache in DIR", "DIR"},
        {"automation", 0, 0, G_OPTION_ARG_NONE, &automation,
         "Let WebDriver drive the window (uses a throw-away data folder)", nullptr},
        {},
    };
    const std::string summary = "- " + std::string(config::description);
    g_autoptr(GError) error = nullptr;
    // gtk_init_with_args removes the options it recognised from argc and argv, so anything past
    // argv[0] afterwards is unexpected. A failure that comes without a GError is reported as a
    // display failure.
    if (!gtk_init_with_args(&argc, &argv, summary.c_str(), entries, nullptr, &error)) {
        return std::unexpected(error != nullptr ? std::string(error->message)
                                                : std::string("cannot open the display"));
    }
    if (argc > 1) {
        return std::unexpected(std::string("unexpected argument: ") + argv[1]);
    }
    Options options;
    // An empty --data-dir= counts as not given, and a relative one is made absolute against the
    // current folder.
    if (data_dir != nullptr && *data_dir != '\0')
        options.data_dir = std::filesystem::absolute(data_dir);
    options.automation = automation;
    return options;
}

}  // namespace tessarel::host::gtk
