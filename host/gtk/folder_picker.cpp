#include "gtk/folder_picker.hpp"

#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "project/picker_start.hpp"

namespace tessarel::host::gtk {
namespace {

using PickResult = std::expected<std::optional<std::string>, std::string>;

// The chosen folder as text; characters the file name encoding cannot show become U+FFFD.
PickResult chosen_folder(GtkFileChooser* chooser) {
    if (g_autofree gchar* path = gtk_file_chooser_get_filename(chooser)) {
        g_autofree gchar* text = g_filename_display_name(path);
        return std::optional<std::string>(text);
    }
    g_autofree gchar* uri = gtk_file_chooser_get_uri(chooser);
    if (uri == nullptr) return std::unexpected(std::string("No folder was chosen."));
    g_autofree gchar* host = nullptr;
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* path = g_filename_from_uri(uri, &host, &error);
    if (path == nullptr) return std::unexpected(std::string(error->message));
    if (host != nullptr && g_strcmp0(host, "localhost") != 0) {
        return std::unexpected("The chosen folder " + std::string(uri) +
                               " is not on this computer.");
    }
    g_autofree gchar* text = g_filename_display_name(path);
    return std::optional<std::string>(text);
}

struct Request {
    std::promise<PickResult> result;
    const MainWindow* main;
    std::string last_root;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto& request = *static_cast<std::shared_ptr<Request>*>(data);
    request->result.set_value(response == GTK_RESPONSE_ACCEPT
                                  ? chosen_folder(GTK_FILE_CHOOSER(dialog))
                                  : PickResult(std::nullopt));
    g_object_unref(dialog);  // the reference taken when it was shown
}

gboolean show_chooser(gpointer data) {
    // No title or filters of its own; it belongs to the main window (the window manager keeps it
    // above and centred on it) and opens beside the last project, or on the home folder; never
    // on "Recent".
    const auto& request = *static_cast<std::shared_ptr<Request>*>(data);
    GtkWindow* owner = request->main != nullptr ? request->main->window : nullptr;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, owner, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    const std::string start = project::picker_start_folder(request->last_root, g_get_home_dir());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(on_response), data,
        [](gpointer request, GClosure*) { delete static_cast<std::shared_ptr<Request>*>(request); },
        GConnectFlags{});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return G_SOURCE_REMOVE;
}

}  // namespace

FolderPicker make_folder_picker(const MainWindow* main) {
    return [main](const std::string& last_root) -> PickResult {
        auto request = std::make_shared<Request>();
        request->main = main;
        request->last_root = last_root;
        auto result = request->result.get_future();
        // Queued on the main loop, never run here on the worker that asks.
        g_idle_add_full(G_PRIORITY_DEFAULT, show_chooser, new std::shared_ptr<Request>(request),
                        nullptr);
        return result.get();
    };
}

}  // namespace tessarel::host::gtk
