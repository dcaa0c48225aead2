/*
 * Tunes glibc malloc to unmap large blocks as soon as they are freed. It also folds trim requests
 * into one low-priority idle pass on the caller's main context, shared through one pending flag.
 */
#include "gtk/memory_release.hpp"

#include <glib.h>
#include <malloc.h>

#include <atomic>

namespace tessarel::host::gtk {
namespace {

constexpr int separate_mapping_bytes = 256 * 1024;

std::atomic_bool release_pending{false};

gboolean release_now(gpointer) {
    // Cleared before trimming, so a request made while the trim runs schedules another pass.
    release_pending = false;
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

}  // namespace

void map_large_blocks_separately() {
    mallopt(M_MMAP_THRESHOLD, separate_mapping_bytes);
}

void release_free_memory_soon() {
    if (release_pending.exchange(true)) return;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_LOW);
    g_source_set_callback(source, release_now, nullptr, nullptr);
    g_source_attach(source, g_main_context_get_thread_default());
    g_source_unref(source);
}

}  // namespace tessarel::host::gtk
