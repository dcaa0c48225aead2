/*
 * Builds the main web view and attaches the handlers that keep it on the app's page. Every
 * navigation goes through may_show, which refuses form submissions and then checks the address
 * against the dev-server origin or the app's entry page. New-window requests, and responses whose
 * MIME type the view cannot show, are ignored. The context-menu handler strips entries not in
 * kept_actions and then tidies the separators that are left. A crashed web process gets one
 * reload, throttled by a single static timestamp shared by every view that uses the handler.
 */
#include "gtk/web_view.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>

#include "bridge/origin.hpp"
#include "config.hpp"
#include "gtk/clipboard_messages.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tessarel::host::gtk {
namespace {

// The window shows the app's page and nothing else: no other address, no blank or srcdoc
// document (which would take the page's origin), no form's answer. Frames are refused by the
// page's content security policy before they get here.
bool may_show(std::string_view uri, WebKitNavigationType type) {
    // Form navigations are refused before the address is looked at, so even a form that posts back
    // to the page's own origin is not shown.
    if (type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
        type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) {
        return false;
    }
    // With the dev server, any address of the same origin passes; otherwise only the app's entry
    // page passes, as bridge::is_app_page decides from the origin and the entry path.
    if (config::uses_dev_server) return bridge::is_same_origin(uri, config::page_origin);
    return bridge::is_app_page(uri, config::page_origin, config::entry_path);
}

// Returning TRUE tells WebKit the decision was made here; returning FALSE leaves it to the default
// handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // A request without an address is ignored, like any other refused one.
            if (uri != nullptr &&
                may_show(uri, webkit_navigation_action_get_navigation_type(action))) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        // window.open and links that target a new window arrive here; ignoring them means no
        // second view is ever created.
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        // Responses the view can render return FALSE and go to WebKit's default handling; only
        // those it cannot render are ignored.
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // Nothing is ever downloaded.
            if (!webkit_response_policy_decision_is_mime_type_supported(
                    WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
    }
    // Any other decision type also falls back to the default handler.
    return FALSE;
}

// Context menu entries that make sense in the page: editing, spelling, input methods.
constexpr std::array kept_actions{
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
    WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,  // only offered with developer extras on
};

// Separators always pass here so the second pass in on_context_menu can judge them by their
// neighbours; any item whose stock action is not listed is dropped.
bool keeps(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return true;
    return std::ranges::find(kept_actions, webkit_context_menu_item_get_stock_action(item)) !=
           kept_actions.end();
}

// Drops navigation entries (back, reload, open link, download ...) and the separators they
// leave behind; no menu at all when nothing is left.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    // Walks from the end so that removing item i does not shift the positions still to visit; with
    // 3 items, i takes 2, 1, 0.
    for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
        auto* item = webkit_context_menu_get_item_at_position(menu, i);
        if (!keeps(item)) webkit_context_menu_remove(menu, item);
    }
    // Starting at true removes leading separators. A separator right after another is removed too,
    // and i stays put because the next item slides into position i.
    bool previous_was_separator = true;
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
        auto* item = webkit_context_menu_get_item_at_position(menu, i);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && previous_was_separator) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        previous_was_separator = separator;
        ++i;
    }
    // The pass above can still leave one separator at the end; it is removed here.
    if (const guint n = webkit_context_menu_get_n_items(menu); n > 0) {
        auto* last = webkit_context_menu_get_item_at_position(menu, n - 1);
        if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
    }
    // TRUE stops the default handler, so an emptied menu is never shown.
    return webkit_context_menu_get_n_items(menu) == 0;
}

// A crashed page comes back instead of leaving an empty window, unless it crashed again right
// after the last reload.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    // Terminations requested through the API are intended and are not reloaded.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    constexpr gint64 min_interval_us = 10 * G_USEC_PER_SEC;
    // One timestamp for the whole process, shared by every view connected to this handler; 0 means
    // no reload has happened yet. For example, a crash 3 s after a reload gives 3,000,000 µs,
    // which is below 10,000,000, so the view is left alone.
    static gint64 last_reload = 0;
    const gint64 now = g_get_monotonic_time();
    if (last_reload != 0 && now - last_reload < min_interval_us) {
        std::cerr << "error: the page stopped again right after a reload\n";
        return;
    }
    // Only updated when a reload actually happens, so once a crash has been left alone, a later
    // crash more than 10 s after the last reload reloads again.
    last_reload = now;
    std::cerr << "warning: the page stopped unexpectedly; reloading it\n";
    webkit_web_view_reload(view);
}

}  // namespace

WebKitWebView* create_web_view(const ViewSetup& setup) {
    // Developer extras, and with them the Inspect Element menu entry, are on only with the dev
    // server; console output also goes to stdout under automation.
    const gboolean developer = config::uses_dev_server;
    const gboolean console_to_stdout = config::uses_dev_server || setup.automation;
    // clang-format off
    auto settings = adopt(webkit_settings_new_with_settings(
        "javascript-can-access-clipboard", TRUE,
        "enable-developer-extras", developer,
        "enable-write-console-messages-to-stdout", console_to_stdout,
        "enable-back-forward-navigation-gestures", FALSE,
        nullptr));
    // The context, the content manager and the automation flag can only be given at construction,
    // so they are passed to g_object_new rather than set afterwards.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", setup.context,
        "user-content-manager", setup.content,
        "settings", settings.get(),
        "is-controlled-by-automation", static_cast<gboolean>(setup.automation),
        nullptr));
    // clang-format on
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    answer_clipboard_messages(view);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     nullptr);
    // The settings wrapper releases its reference at scope end; the view keeps its own reference
    // through the settings property.
    return view;
}

}  // namespace tessarel::host::gtk
