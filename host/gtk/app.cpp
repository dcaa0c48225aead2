// run_application for the GTK + WebKitGTK window host: one GtkApplication per data folder.
#include "app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <expected>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "config.hpp"
#include "gtk/bridge_handler.hpp"
#include "gtk/close_request.hpp"
#include "gtk/command_runner.hpp"
#include "gtk/memory_release.hpp"
#include "gtk/data_folders.hpp"
#include "gtk/desktop_fit.hpp"
#include "gtk/folder_picker.hpp"
#include "gtk/live_updates.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/instance.hpp"
#include "gtk/launch_handover.hpp"
#include "gtk/main_window.hpp"
#include "gtk/options.hpp"
#include "gtk/page_events.hpp"
#include "gtk/web_context.hpp"
#include "gtk/web_view.hpp"
#include "gtk/zoom_keys.hpp"

namespace tessarel::host {
namespace gtk {
namespace {

// Everything the running window holds; it lives until the application has ended.
struct App {
    Options options;
    DataFolders folders;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content;
    MainWindow main;
    CommandRunner runner{config::command_threads};
    bridge::AnswerStore answers;
    LiveUpdates live{&main};
    Bridge bridge{&main,
                  &runner,
                  &answers,
                  {.pick_folder = make_folder_picker(&main),
                   .compact_tree = true,
                   .tree_scanned = live.on_tree_scanned()}};
    bool closed = false;

    ~App() {
        if (!folders.temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folders.temporary, ignored);
        }
    }
};

// The primary instance: its options, and the window once the first launch asked for it.
struct Instance {
    Options options;
    std::unique_ptr<App> app;
    std::string failure;  // why the window could not be built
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

// From here on the instance serves no launch: one whose folder the page has not taken yet is
// told so, and starts a window of its own once this process has ended.
void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* app = static_cast<App*>(data);
    app->closed = true;
    app->main.open_request.drop();
}

std::expected<std::unique_ptr<App>, std::string> build_app(GtkApplication* application,
                                                          const Options& options) {
    auto folders = choose_data_folders(options);
    if (!folders) return std::unexpected(folders.error());

    map_large_blocks_separately();
    auto app = std::make_unique<App>();
    app->options = options;
    app->folders = *folders;
    app->context =
        create_web_context(app->folders, app->options.automation, app->main, app->answers);
    app->content = adopt(webkit_user_content_manager_new());
    connect_bridge(app->content.get(), app->bridge);

    WebKitWebView* view =
        create_web_view({app->context.get(), app->content.get(), app->options.automation});
    build_main_window(app->main, view);
    follow_page(view, app->bridge);
    fit_desktop(app->main);
    gtk_application_add_window(application, app->main.window);
    g_signal_connect(app->main.window, "destroy", G_CALLBACK(on_window_destroyed), app.get());
    guard_window_close(app->main);
    follow_zoom_keys(app->main, app->folders.data / "page-zoom");
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), app->main.window);
    for (const int signal : {SIGINT, SIGTERM}) {
        g_unix_signal_add(signal, on_stop_signal, app->main.window);
    }
    webkit_web_view_load_uri(view, std::string(config::start_url).c_str());
    return app;
}

// The window of this instance, built on the first launch. Null when it could not be built or
// has already closed (the instance is ending).
App* window_app(GApplication* application, Instance& instance) {
    if (!instance.app && instance.failure.empty()) {
        auto app = build_app(GTK_APPLICATION(application), instance.options);
        if (!app) {
            instance.failure = app.error();
            g_application_quit(application);
            return nullptr;
        }
        instance.app = std::move(*app);
    }
    if (!instance.app || instance.app->closed) return nullptr;
    return instance.app.get();
}

void on_activate(GApplication* application, gpointer data) {
    if (App* app = window_app(application, *static_cast<Instance*>(data))) {
        gtk_window_present(app->main.window);
    }
}

// Hands `folder` to the page, which opens it through its own open path (asking first when there
// are unsaved edits); `answer` hears when the page has taken it.
void request_open(App& app, const std::string& folder, OpenRequest::Answer answer = {}) {
    g_autofree gchar* text = g_filename_display_name(folder.c_str());
    app.main.open_request.set(text, std::move(answer));
    post_page_event(app.main.view, "open-requested");
}

// This launch's own folder.
void on_open(GApplication* application, GFile** files, gint count, const gchar*, gpointer data) {
    App* app = window_app(application, *static_cast<Instance*>(data));
    if (app == nullptr) return;
    if (count > 0) {
        if (g_autofree gchar* path = g_file_get_path(files[0])) request_open(*app, path);
    }
    gtk_window_present(app->main.window);
}

// A later launch, with its folder or without one: served by this window unless it has closed.
void on_later_launch(GApplication* application, Instance& instance,
                     std::optional<std::string> folder, LaunchAnswer answer) {
    App* app = window_app(application, instance);
    if (app == nullptr) {
        answer(false);
        return;
    }
    if (folder) {
        request_open(*app, *folder, std::move(answer));
    } else {
        answer(true);
    }
    gtk_window_present(app->main.window);
}

// How long a launch that the running instance could not serve waits for that instance to end.
constexpr std::chrono::seconds kEndingLimit{60};


// A launch that is not the instance leaves the bus: GApplication does that only at the end of
// g_application_run, which here sends the running instance a plain activation (it comes to the
// front, as it has already).
void leave_bus(GtkApplication* application) {
    std::string program(config::package_name);
    char* argv[] = {program.data(), nullptr};
    g_application_run(G_APPLICATION(application), 1, argv);
}

// One try at running: as the instance itself (its status once the window has closed), or as a
// later launch that the running instance served (0). Nothing when the running instance could
// not serve it and has ended since: the caller tries again. With `may_retry` false, a launch that
// was not served fails instead.
std::optional<int> run_instance(const InstancePlan& plan, const LaunchOptions& options,
                                bool may_retry) {
    GObjectPtr<GtkApplication> application = adopt(gtk_application_new(
        plan.application_id.c_str(),
        static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                       (plan.unique ? 0 : G_APPLICATION_NON_UNIQUE))));
    Instance instance{options, nullptr, {}};
    g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &instance);
    g_signal_connect(application.get(), "open", G_CALLBACK(on_open), &instance);

    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    LaunchHandler later_launch = [&](std::optional<std::string> folder, LaunchAnswer answer) {
        on_later_launch(G_APPLICATION(application.get()), instance, std::move(folder),
                        std::move(answer));
    };
    const guint served_by_us =
        plan.unique ? serve_launches(bus, plan.application_id, &later_launch) : 0;
    struct Unserve {
        GDBusConnection* bus;
        guint id;
        ~Unserve() {
            if (id != 0) g_dbus_connection_unregister_object(bus, id);
        }
    } unserve{bus, served_by_us};

    if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) {
        std::cerr << "error: running the application failed: " << error->message << "\n";
        return 1;
    }
    const bool is_remote = g_application_get_is_remote(G_APPLICATION(application.get()));
    if (plan.refuses_running_instance && is_remote) {
        std::cerr << "error: running the application failed: another Tessarel already uses "
                     "this data folder\n";
        return 1;
    }
    if (is_remote && bus != nullptr) {
        // A second launch hands the folder (or nothing: "come to the front") to the running
        // instance and ends once it is served.
        std::optional<std::string> folder;
        if (options.folder) folder = options.folder->string();
        const HandOver handed = hand_over(bus, plan.application_id, folder);
        leave_bus(application.get());
        if (handed == HandOver::served) return 0;
        if (may_retry && wait_until_ended(bus, plan.application_id, kEndingLimit)) {
            return std::nullopt;
        }
        std::cerr << "error: running the application failed: the running Tessarel is closing "
                     "and did not end; try again once it has\n";
        return 1;
    }
    // The instance itself: it emits its own launch to itself and runs until its window closes.
    std::string program(config::package_name);
    std::string folder = options.folder ? options.folder->string() : std::string();
    char* argv[] = {program.data(), folder.data(), nullptr};
    const int status =
        g_application_run(G_APPLICATION(application.get()), options.folder ? 2 : 1, argv);
    if (!instance.failure.empty()) {
        std::cerr << "error: running the application failed: " << instance.failure << "\n";
        return 1;
    }
    return status;
}

}  // namespace
}  // namespace gtk

int run_application(const LaunchOptions& options) {
    try {
        g_set_prgname(std::string(config::package_name).c_str());
        g_set_application_name(std::string(config::product_name).c_str());
        if (!gtk_init_check(nullptr, nullptr)) {
            std::cerr << "error: running the application failed: cannot open the display\n";
            return 1;
        }
        // The window's class names the desktop entry, so that docks and task bars match them
        // (set after GTK starts, which sets its own from the program name).
        gdk_set_program_class(std::string(config::identifier).c_str());
        const auto plan = gtk::plan_instance(options);
        // A launch the running instance could not serve (its window was closing) waits for it
        // to end and tries again; by then it is the instance itself, or hands over to whichever
        // launch came first.
        for (int attempt = 1;; ++attempt) {
            auto status = gtk::run_instance(plan, options, attempt < 3);
            if (status) return *status;
        }
    } catch (const std::exception& error) {
        std::cerr << "error: running the application failed: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace tessarel::host
