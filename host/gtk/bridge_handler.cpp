#include "gtk/bridge_handler.hpp"

#include <string>

#include "bridge/origin.hpp"
#include "bridge/route.hpp"
#include "config.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/window_operations.hpp"

namespace tessarel::host::gtk {
namespace {

// A reply kept open past the signal, with the script context its answer is made in.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply(webkit_script_message_reply_ref(reply)),
          context(GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))) {}
    ~PendingReply() { webkit_script_message_reply_unref(reply); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    WebKitScriptMessageReply* reply;
    GObjectPtr<JSCContext> context;
};

// How long a large answer waits for the page to fetch it.
constexpr guint answer_lifetime_seconds = 60;

// Keeps a large answer for the page to fetch and returns the small handle that stands for it.
std::string hand_over(bridge::AnswerStore& answers, std::string json) {
    struct Expiry {
        bridge::AnswerStore* answers;
        std::string path;
    };
    auto path = answers.put(std::move(json));
    const auto url = std::string(config::app_origin) + path;
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, answer_lifetime_seconds,
        [](gpointer data) {
            auto* expiry = static_cast<Expiry*>(data);
            expiry->answers->drop(expiry->path);
            return G_SOURCE_REMOVE;
        },
        new Expiry{&answers, std::move(path)},
        [](gpointer data) { delete static_cast<Expiry*>(data); });
    return bridge::answer_handle_json(url);
}

// Resolves the page's promise with the JSON result, or rejects it with the bare message.
void answer(Bridge& state, WebKitScriptMessageReply* reply, JSCContext* context,
            CommandOutcome outcome) {
    if (!outcome) {
        webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
        return;
    }
    if (outcome->size() > bridge::inline_answer_limit) {
        outcome = hand_over(*state.answers, std::move(*outcome));
    }
    auto value = adopt(jsc_value_new_from_json(context, outcome->c_str()));
    if (value == nullptr) {
        webkit_script_message_reply_return_error_message(reply,
                                                         "The host's answer is not valid JSON.");
        return;
    }
    webkit_script_message_reply_return_value(reply, value.get());
}

bool from_app_page(const Bridge& state) {
    const char* uri = webkit_web_view_get_uri(state.main->view);
    return uri != nullptr && bridge::is_same_origin(uri, config::page_origin);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto& state = *static_cast<Bridge*>(data);
    JSCContext* context = jsc_value_get_context(value);
    if (!from_app_page(state)) {
        answer(state, reply, context,
               std::unexpected(std::string("Only the Tessarel page may use the host bridge.")));
        return TRUE;
    }
    g_autofree gchar* json = jsc_value_to_json(value, 0);
    const auto message = bridge::decode_message(json != nullptr ? json : "");
    auto routed = message
                      ? bridge::route_message(*message, state.commands)
                      : std::expected<bridge::Route, std::string>(std::unexpect, message.error());
    if (!routed) {
        answer(state, reply, context, std::unexpected(routed.error()));
    } else if (const auto* window_call = std::get_if<bridge::WindowCall>(&*routed)) {
        answer(state, reply, context, run_window_operation(*state.main, window_call->operation));
    } else {
        auto pending = std::make_shared<PendingReply>(reply, context);
        state.runner->run(std::move(std::get<bridge::CommandCall>(*routed).job),
                          [&state, pending](CommandOutcome outcome) {
                              answer(state, pending->reply, pending->context.get(),
                                     std::move(outcome));
                          });
    }
    return TRUE;
}

}  // namespace

void connect_bridge(WebKitUserContentManager* content, Bridge& state) {
    const std::string name(config::bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                           nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &state);
}

}  // namespace tessarel::host::gtk
