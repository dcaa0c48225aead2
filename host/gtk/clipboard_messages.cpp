/*
 * Puts text from the page's process onto the system clipboard. on_user_message takes only the
 * clipboard message name and refuses views not showing the app page. It reads the text with
 * text_of from the single file descriptor the message carries, checks it with
 * check_clipboard_text, and passes it to own_clipboard. Each accepted message gets one reply: an
 * empty string on success, or the failure text. web_extensions_folder separately finds the
 * page-process module folder beside this module.
 */
#include "gtk/clipboard_messages.hpp"

#include <dlfcn.h>
#include <gio/gunixfdlist.h>
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <expected>
#include <memory>
#include <string>

#include "bridge/clipboard_text.hpp"
#include "bridge/origin.hpp"
#include "config.hpp"

namespace tessarel::host::gtk {
namespace {

// In dev-server builds any page of the page origin counts; otherwise only the app's entry page
// does.
bool shows_the_page(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr) return false;
    if (config::uses_dev_server) return bridge::is_same_origin(uri, config::page_origin);
    return bridge::is_app_page(uri, config::page_origin, config::entry_path);
}

// GTK calls this each time a target asks for the data. The string stays owned by the clipboard and
// is only read here.
void give_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
    const auto& text = *static_cast<const std::string*>(data);
    gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
}

// GTK calls this when the clipboard is cleared or taken by another owner, which ends the text's
// life.
void drop_text(GtkClipboard*, gpointer data) {
    delete static_cast<std::string*>(data);
}

// Owns the clipboard with `text` offered in every text target; false when it cannot be owned.
bool own_clipboard(std::string&& text) {
    // Builds a table of every text target GTK knows, so any text request is served from the one
    // string.
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    auto owned = std::make_unique<std::string>(std::move(text));
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const bool owns = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                  give_text, drop_text, owned.get()) != FALSE;
    gtk_target_table_free(targets, count);
    if (!owns) return false;
    // The clipboard takes the text only after set_with_data succeeds; on failure the unique_ptr
    // still deletes it.
    owned.release();  // the clipboard's clear function deletes it
    // Lets a clipboard manager store all targets, so the text can outlive the process.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return true;
}

// The text of a clipboard message: `size` bytes from its one memory file.
std::expected<std::string, std::string> text_of(WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    // The message must carry a single uint64 size and exactly one file descriptor.
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")) ||
        fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
        return std::unexpected("The clipboard request is malformed.");
    }
    guint64 size = 0;
    g_variant_get(parameters, "(t)", &size);
    // Capped at G_MAXINT because give_text later passes the length to GTK as a gint.
    if (size > static_cast<guint64>(G_MAXINT)) {
        return std::unexpected("The text for the clipboard is too large (over 2 GB).");
    }
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate, ours to close
    if (fd < 0) return std::unexpected("The clipboard request is malformed.");
    struct stat file {};
    std::expected<std::string, std::string> text = std::string();
    // The file must be exactly the stated size. For example, a 10-byte file with a stated size of
    // 12 is refused, so the mapping never reads past the file's end.
    if (fstat(fd, &file) != 0 || static_cast<guint64>(file.st_size) != size) {
        text = std::unexpected("The clipboard text's size does not match its file.");
    } else if (size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            text = std::unexpected(std::string("The clipboard text could not be read: ") +
                                   g_strerror(errno));
        } else {
            // Copied out so the mapping can be released at once; the descriptor is closed below on
            // every path.
            text->assign(static_cast<const char*>(map), size);
            munmap(map, size);
        }
    }
    close(fd);
    return text;
}

// The reply reuses the clipboard message name and carries one string, which is empty for success.
void reply(WebKitUserMessage* message, const std::string& failure) {
    const std::string name(bridge::clipboard_message);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(name.c_str(), g_variant_new("(s)", failure.c_str())));
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
    // Returning FALSE leaves messages with other names to other handlers.
    if (std::string_view(webkit_user_message_get_name(message)) != bridge::clipboard_message) {
        return FALSE;
    }
    if (!shows_the_page(view)) {
        reply(message, "Only the application's page may set the clipboard.");
        return TRUE;
    }
    auto text = text_of(message);
    if (!text) {
        reply(message, text.error());
        return TRUE;
    }
    if (auto checked = bridge::check_clipboard_text(*text); !checked) {
        reply(message, checked.error());
        return TRUE;
    }
    reply(message,
          own_clipboard(std::move(*text)) ? "" : "The system clipboard could not be taken.");
    return TRUE;
}

}  // namespace

void answer_clipboard_messages(WebKitWebView* view) {
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

// Finds the file holding this function through dladdr and appends "web-extensions" to its folder.
// The result is computed once, and the static string keeps the returned pointer valid.
const char* web_extensions_folder() {
    static const std::string folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&web_extensions_folder), &info) == 0 ||
            info.dli_fname == nullptr) {
            return std::string();
        }
        g_autofree gchar* module_dir = g_path_get_dirname(info.dli_fname);
        g_autofree gchar* folder = g_build_filename(module_dir, "web-extensions", nullptr);
        return std::string(folder);
    }();
    // An empty result, meaning no module file was found, becomes nullptr.
    return folder.empty() ? nullptr : folder.c_str();
}

}  // namespace tessarel::host::gtk
