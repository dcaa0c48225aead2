// The host end of the page bridge: the "tessarel" script message handler with replies.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/answer_store.hpp"
#include "bridge/scan_replies.hpp"
#include "commands/command_table.hpp"
#include "gtk/command_runner.hpp"
#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

struct PendingReply;

struct Bridge {
    MainWindow* main;
    CommandRunner* runner;
    bridge::AnswerStore* answers;  // large answers wait here for the page to fetch them
    CommandContext commands;
    // Counts the documents the view has started to show; answers for an earlier one are let go.
    unsigned page_generation = 0;
    // Numbers the script contexts messages arrive in: the number of the newest, and how many so far.
    unsigned newest_script_context = 0;
    unsigned script_contexts_seen = 0;
    // Replies waiting for a named scan: a cancel answers its scan's at once.
    bridge::ScanReplies<PendingReply> scans{};
};

// Registers the handler on `content` and answers every message: a granted window operation at
// once on the main thread, a host command from the worker pool, anything else with its message.
// Only the app origin's page is answered.
void connect_bridge(WebKitUserContentManager* content, Bridge& bridge);

// Lets the bridge see `view` load a new document (a reload, or the page closing): the old page's
// stored answers, and answers still on their way to it, give their memory back.
void follow_page(WebKitWebView* view, Bridge& bridge);

}  // namespace tessarel::host::gtk
