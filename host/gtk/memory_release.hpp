// Giving freed memory back to the system. Large command answers and the scans that build them
// come and go in tens of MB; without this the allocator keeps those pages and the process's
// resident memory only ever grows.
#pragma once

namespace tessarel::host::gtk {

// Blocks of 256 KB and more are mapped on their own, so that freeing one unmaps it at once
// (the allocator would otherwise raise that threshold to 32 MB after the first large free).
// Call once, early.
void map_large_blocks_separately();

// Hands free pages of every allocator arena back to the system from an idle moment of the
// calling thread's main context; calls that come before it runs share one pass.
void release_free_memory_soon();

}  // namespace tessarel::host::gtk
