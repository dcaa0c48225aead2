// run_application for the GTK + WebKitGTK window host.
#include "app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <exception>
#include <expected>
#include <iostream>
#include <memory>
#include <string>

#include "config.hpp"
#include "gtk/bridge_handler.hpp"
#include "gtk/command_runner.hpp"
#include "gtk/memory_release.hpp"
#include "gtk/data_folders.hpp"
#include "gtk/folder_picker.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/main_window.hpp"
#include "gtk/options.hpp"
#include "gtk/web_context.hpp"
#include "gtk/web_view.hpp"

namespace tessarel::host {
namespace gtk {
namespace {

// Everything the running application holds; it lives until the window has closed.
struct App {
    Options options;
    DataFolders folders;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content;
    MainWindow main;
    CommandRunner runner{config::command_threads};
    bridge::AnswerStore answers;
    Bridge bridge{&main, &runner, &answers, {.pick_folder = make_folder_picker()}};

    ~App() {
        if (!folders.temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folders.temporary, ignored);
        }
    }
};

// The page or WebDriver asked to close the view: close the window, which ends the program.
void on_view_close(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

// Ctrl+C in a terminal or a polite kill closes the window like the user would, so that a
// throw-away data folder is removed on the way out.
gboolean on_stop_signal(gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
    return G_SOURCE_REMOVE;
}

std::expected<std::unique_ptr<App>, std::string> start(int argc, char** argv) {
    g_set_prgname(std::string(config::package_name).c_str());
    g_set_application_name(std::string(config::product_name).c_str());
    auto options = start_gtk(argc, argv);
    if (!options) return std::unexpected(options.error());
    auto folders = choose_data_folders(*options);
    if (!folders) return std::unexpected(folders.error());

    map_large_blocks_separately();
    auto app = std::make_unique<App>();
    app->options = *options;
    app->folders = *folders;
    app->context =
        create_web_context(app->folders, app->options.automation, app->main, app->answers);
    app->content = adopt(webkit_user_content_manager_new());
    connect_bridge(app->content.get(), app->bridge);

    WebKitWebView* view =
        create_web_view({app->context.get(), app->content.get(), app->options.automation});
    build_main_window(app->main, view);
    follow_page(view, app->bridge);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), app->main.window);
    for (const int signal : {SIGINT, SIGTERM}) {
        g_unix_signal_add(signal, on_stop_signal, app->main.window);
    }
    webkit_web_view_load_uri(view, std::string(config::start_url).c_str());
    return app;
}

}  // namespace
}  // namespace gtk

int run_application(int argc, char** argv) {
    try {
        auto app = gtk::start(argc, argv);
        if (!app) {
            std::cerr << "error: running the application failed: " << app.error() << "\n";
            return 1;
        }
        gtk_main();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "error: running the application failed: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace tessarel::host
