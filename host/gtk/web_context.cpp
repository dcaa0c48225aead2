/*
 * Creates the web context with website data and cache kept in the chosen folders and the app
 * scheme registered against the answer store. It adds the clipboard extension folder when one is
 * found. In automation runs it allows WebDriver control, and every session is given the existing
 * main view.
 */
#include "gtk/web_context.hpp"

#include <string>

#include "config.hpp"
#include "gtk/app_scheme.hpp"
#include "gtk/clipboard_messages.hpp"

namespace tessarel::host::gtk {
namespace {

// A WebDriver session that asks for a new view gets the main window's view instead. The pointer is
// the MainWindow passed when the signal was connected, so it must stay alive while automation
// runs.
WebKitWebView* main_view(WebKitAutomationSession*, gpointer main) {
    return static_cast<MainWindow*>(main)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer main) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::product_name).c_str());
    // The product name and three-part version set here are what the session reports to the
    // WebDriver client.
    const auto [major, minor, micro] = config::version_parts;
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(main_view), main);
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(const DataFolders& folders, bool automation,
                                                MainWindow& main, bridge::AnswerStore& answers) {
    auto data = adopt(webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                                      "base-cache-directory", folders.cache.c_str(),
                                                      nullptr));
    auto context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    // One page from memory: no need for WebKit's page and resource caches.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context.get(), answers);
    // The page process's module that offers the page the host's clipboard; without it the page
    // copies through the web view's own clipboard.
    if (const char* folder = web_extensions_folder()) {
        webkit_web_context_set_web_extensions_directory(context.get(), folder);
    }
    // Without automation set, WebDriver cannot connect, and no session signal is wired.
    if (automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started),
                         &main);
    }
    return context;
}

}  // namespace tessarel::host::gtk
