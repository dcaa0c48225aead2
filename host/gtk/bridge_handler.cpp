#include "gtk/bridge_handler.hpp"

#include <string>
#include <vector>

#include "bridge/origin.hpp"
#include "bridge/route.hpp"
#include "commands/compact_tree.hpp"
#include "commands/json_input.hpp"
#include "config.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/memory_release.hpp"
#include "gtk/window_operations.hpp"
#include "project/scan_control.hpp"

namespace tessarel::host::gtk {
namespace {

// The script contexts messages arrive in are the web view's: it keeps one for its messages while
// they come, drops it after a quiet spell and makes a new one for the next message. A reply's answer
// has to be made in the message's context, so a reply that waits for a command holds that context.
// Tearing a context down once the web view has made a newer one crashes the script engine, and a
// reply that outlasts the quiet spell would do just that by letting go of the last hold on it. So
// every context gets a number (kept on its global object), and a reply lets go of an older context
// only while something else still holds it; otherwise that context stays for the life of the
// process (under 1 MB; it takes a command that outlasts the quiet spell while other messages come,
// such as a long stay in the folder picker).
constexpr const char* context_number_name = "tessarelScriptContext";

unsigned number_of(Bridge& state, JSCContext* context) {
    auto known = adopt(jsc_context_get_value(context, context_number_name));
    if (known != nullptr && jsc_value_is_number(known.get())) {
        return static_cast<unsigned>(jsc_value_to_double(known.get()));
    }
    const unsigned number = ++state.script_contexts_seen;
    auto value = adopt(jsc_value_new_number(context, number));
    jsc_context_set_value(context, context_number_name, value.get());
    return number;
}

void let_go_of(const Bridge& state, JSCContext* context, unsigned number) {
    const bool held_elsewhere = g_atomic_int_get(&G_OBJECT(context)->ref_count) > 1;
    if (number == state.newest_script_context || held_elsewhere) {
        g_object_unref(context);
        return;
    }
    static std::vector<JSCContext*> outlived;
    outlived.push_back(context);
}

}  // namespace

// A reply kept open past the signal, with the script context its answer is made in.
struct PendingReply {
    PendingReply(const Bridge& state, WebKitScriptMessageReply* reply, JSCContext* context,
                 unsigned context_number)
        : state(state),
          reply(webkit_script_message_reply_ref(reply)),
          context(JSC_CONTEXT(g_object_ref(context))),
          context_number(context_number),
          page_generation(state.page_generation) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        let_go_of(state, context, context_number);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    const Bridge& state;
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    unsigned context_number;
    unsigned page_generation;  // of the page that asked
    bool answered = false;     // answered before the command ended (a cancelled scan)
};

namespace {

// How long a large answer waits for the page to fetch it.
constexpr guint answer_lifetime_seconds = 60;

// Keeps a large answer for the page to fetch and returns the small handle that stands for it.
std::string hand_over(bridge::AnswerStore& answers, std::string json, bool is_bytes) {
    struct Expiry {
        bridge::AnswerStore* answers;
        std::string path;
    };
    const auto size = json.size();
    auto path = answers.put(std::move(json));
    const auto url = std::string(config::app_origin) + path;
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, answer_lifetime_seconds,
        [](gpointer data) {
            auto* expiry = static_cast<Expiry*>(data);
            expiry->answers->drop(expiry->path);
            release_free_memory_soon();
            return G_SOURCE_REMOVE;
        },
        new Expiry{&answers, std::move(path)},
        [](gpointer data) { delete static_cast<Expiry*>(data); });
    return is_bytes ? bridge::bytes_handle_json(url, size) : bridge::answer_handle_json(url);
}

// Resolves the page's promise with the JSON result, or rejects it with the bare message.
void answer(Bridge& state, WebKitScriptMessageReply* reply, JSCContext* context,
            CommandOutcome outcome) {
    if (!outcome) {
        webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
        return;
    }
    // The compact tree is bytes, not JSON: it always travels as a fetch.
    if (const bool is_bytes = is_compact_tree(*outcome);
        is_bytes || outcome->size() > bridge::inline_answer_limit) {
        outcome = hand_over(*state.answers, std::move(*outcome), is_bytes);
    }
    auto value = adopt(jsc_value_new_from_json(context, outcome->c_str()));
    if (value == nullptr) {
        webkit_script_message_reply_return_error_message(reply,
                                                         "The host's answer is not valid JSON.");
        return;
    }
    webkit_script_message_reply_return_value(reply, value.get());
}

// Counts a message's strings and keys where it lies, in the script context it arrived in, and
// stops as soon as the count passes the limit: a huge message is refused before any of it is
// copied into JSON text. Every step adds at least one, so even a cyclic value ends.
constexpr std::string_view size_check_script = R"JS((function (message, limit) {
  let total = 0;
  const pending = [message];
  while (pending.length > 0) {
    const value = pending.pop();
    if (typeof value === "string") {
      total += value.length + 2;
    } else if (value !== null && typeof value === "object") {
      total += 2;
      for (const key of Object.keys(value)) {
        total += key.length + 4;
        if (total > limit) return false;
        pending.push(value[key]);
      }
    } else {
      total += 8;
    }
    if (total > limit) return false;
  }
  return true;
}))JS";

bool small_enough(JSCContext* context, JSCValue* message) {
    auto check = adopt(jsc_context_evaluate(context, size_check_script.data(),
                                            static_cast<gssize>(size_check_script.size())));
    if (check == nullptr || !jsc_value_is_function(check.get())) {
        jsc_context_clear_exception(context);
        return false;
    }
    auto fits = adopt(jsc_value_function_call(check.get(), JSC_TYPE_VALUE, message, G_TYPE_DOUBLE,
                                              static_cast<double>(max_message_code_units),
                                              G_TYPE_NONE));
    jsc_context_clear_exception(context);
    return fits != nullptr && jsc_value_is_boolean(fits.get()) && jsc_value_to_boolean(fits.get());
}

// The scan a message names with its "scanId" (read_project_tree, cancel_scan); empty when none.
std::string scan_id_of(const bridge::BridgeMessage& message) {
    const auto id = message.args.find("scanId");
    return id != message.args.end() && id->is_string() ? id->get<std::string>() : std::string();
}

// A cancel answers the cancelled scan's reply at once, on this thread, with the message the walk
// itself fails with once it stops; the walk's own answer is dropped when it comes.
void answer_cancelled_scan(Bridge& state, const std::string& scan_id) {
    const auto pending = state.scans.take(scan_id);
    if (pending == nullptr || pending->answered) return;
    pending->answered = true;
    answer(state, pending->reply, pending->context,
           std::unexpected(std::string(project::scan_cancelled_message)));
}

bool from_app_page(const Bridge& state) {
    if (state.main->view == nullptr) return false;  // the window has closed
    const char* uri = webkit_web_view_get_uri(state.main->view);
    if (uri == nullptr) return false;
    if (config::uses_dev_server) return bridge::is_same_origin(uri, config::page_origin);
    return bridge::is_app_page(uri, config::page_origin, config::entry_path);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto& state = *static_cast<Bridge*>(data);
    JSCContext* context = jsc_value_get_context(value);
    const unsigned context_number = number_of(state, context);
    state.newest_script_context = context_number;
    if (!from_app_page(state)) {
        answer(state, reply, context,
               std::unexpected(std::string("Only the Tessarel page may use the host bridge.")));
        return TRUE;
    }
    if (!small_enough(context, value)) {
        answer(state, reply, context, std::unexpected(std::string(bridge::too_large_message)));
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
        auto pending = std::make_shared<PendingReply>(state, reply, context, context_number);
        auto scan_id = scan_id_of(*message);
        if (message->command == "read_project_tree") state.scans.hold(scan_id, pending);
        // The walk is asked to stop by the command itself, on the pool.
        if (message->command == "cancel_scan") answer_cancelled_scan(state, scan_id);
        state.runner->run(
            std::move(std::get<bridge::CommandCall>(*routed).job),
            [&state, pending, scan_id = std::move(scan_id)](CommandOutcome outcome) {
                state.scans.release(scan_id, pending.get());
                if (pending->answered) {
                    release_free_memory_soon();
                    return;
                }
                if (pending->page_generation != state.page_generation) {
                    // The page that asked is gone: nobody will fetch this answer.
                    outcome = std::unexpected(std::string("The page that asked has closed."));
                }
                answer(state, pending->reply, pending->context, std::move(outcome));
                // The job's working memory was freed on its worker; give it back.
                release_free_memory_soon();
            },
            command_lane(message->command, message->args));
    }
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_STARTED) return;
    auto& state = *static_cast<Bridge*>(data);
    ++state.page_generation;
    state.answers->clear();
    state.scans.clear();
    release_free_memory_soon();
}

}  // namespace

void follow_page(WebKitWebView* view, Bridge& state) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
}

void connect_bridge(WebKitUserContentManager* content, Bridge& state) {
    const std::string name(config::bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                           nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &state);
}

}  // namespace tessarel::host::gtk
