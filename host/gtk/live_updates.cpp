/*
 * Keeps one tree watch, for the newest scan, and forwards its changes to the page. A generation
 * counter under the mutex orders scans: each scan takes the next number, its watch is installed
 * only if no later scan has claimed one, and every delivery carries its generation so the main
 * thread drops events from superseded watches. Worker callbacks hold only weak pointers, and the
 * destructor also advances the generation.
 */
#include "gtk/live_updates.hpp"

#include <glib.h>

#include <iostream>
#include <mutex>
#include <string>

#include "commands/record_json.hpp"
#include "gtk/page_events.hpp"
#include "project/tree_watch.hpp"

namespace tessarel::host::gtk {

struct LiveUpdates::Shared {
    MainWindow* main;
    std::mutex mutex;
    std::uint64_t generation = 0;  // of the newest watch asked for
    std::unique_ptr<project::TreeWatch> watch;
};

namespace {

// Owned by the main-loop source and freed by its destroy notify, whether or not deliver ran.
struct Delivery {
    std::weak_ptr<LiveUpdates::Shared> shared;
    std::uint64_t generation;
    std::string json;
};

// On the main thread: only the newest watch still speaks to the page.
gboolean deliver(gpointer data) {
    auto* delivery = static_cast<Delivery*>(data);
    if (auto shared = delivery->shared.lock()) {
        bool current;
        {
            std::lock_guard lock(shared->mutex);
            current = shared->generation == delivery->generation;
        }
        // The view turns null once the view widget is destroyed, so late events are dropped.
        if (current && shared->main->view != nullptr) {
            post_page_event(shared->main->view, "tree-event", delivery->json);
        }
    }
    return G_SOURCE_REMOVE;
}

void post(const std::shared_ptr<LiveUpdates::Shared>& shared, std::uint64_t generation,
          std::string json) {
    // A null context is the default one: deliver runs at once if this thread owns it, otherwise it
    // is queued there.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT, deliver, new Delivery{shared, generation, std::move(json)},
        [](gpointer data) { delete static_cast<Delivery*>(data); });
}

}  // namespace

LiveUpdates::LiveUpdates(MainWindow* main) : shared_(std::make_shared<Shared>()) {
    shared_->main = main;
}

LiveUpdates::~LiveUpdates() {
    // The old watch is moved out under the lock and destroyed after the lock is released, so its
    // teardown never runs with the mutex held.
    std::unique_ptr<project::TreeWatch> last;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->generation;
        last = std::move(shared_->watch);
    }
}

TreeScanned LiveUpdates::on_tree_scanned() {
    std::weak_ptr<Shared> weak = shared_;
    return [weak](std::string_view root, const project::ProjectTree& tree,
                  const project::ScanOptions& options) {
        auto shared = weak.lock();
        if (!shared) return;
        std::uint64_t generation;
        {
            std::lock_guard lock(shared->mutex);
            // Example: this scan takes 3; if another takes 4 before the check below, this watch is
            // discarded, and any events it already posted carry 3 and are ignored.
            generation = ++shared->generation;
        }
        // Copied because the listener outlives the tree reference.
        const std::string root_text = tree.root_path;
        auto listener = [weak, generation, root_text](project::TreeChange change) {
            auto owner = weak.lock();
            if (!owner) return;
            // Changes with nothing in them are not posted; a stop is posted separately, after any
            // change from the same call.
            if (!change.folders.empty() || !change.modified.empty() || change.many_modified) {
                post(owner, generation, tree_change_json(root_text, change));
            }
            if (change.stopped) post(owner, generation, live_updates_stopped_json(root_text));
        };
        auto started = project::TreeWatch::start(root, tree, {.scan = options}, listener);
        // On failure the earlier watch keeps running, but with the generation already advanced its
        // events are no longer delivered.
        if (!started) {
            std::cerr << "warning: " << started.error() << "\n";
            return;
        }
        // As in the destructor, the replaced watch is destroyed only after the lock is released.
        std::unique_ptr<project::TreeWatch> replaced;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->generation != generation) return;  // a newer scan took over meanwhile
            replaced = std::move(shared->watch);
            shared->watch = std::move(*started);
        }
    };
}

}  // namespace tessarel::host::gtk
