// The page asset store: a static table, made at build time by generate_store.mjs, of the page's
// files keyed by URL path, Brotli-compressed but for those that every start waits for. Lookups
// hash once, read one slot and compare one key: no search, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tessarel::host::assets {

struct Asset {
    std::string_view path;  // empty in an unused slot
    const unsigned char* data = nullptr;
    std::size_t size = 0;           // stored bytes
    std::size_t original_size = 0;  // the file's bytes
    bool compressed = true;         // data is a Brotli stream; otherwise the file's own bytes
};

struct AssetTable {
    std::span<const Asset> slots;  // a power-of-two count
    std::uint32_t seed;            // chosen by the generator so that no two keys share a slot
};

// The hash of `path` followed by `suffix`, as if they were one string.
std::uint32_t path_hash(std::uint32_t seed, std::string_view path, std::string_view suffix = {});

// The entry whose key is exactly `path` + `suffix`, or nullptr.
const Asset* find_asset(const AssetTable& table, std::string_view path,
                        std::string_view suffix = {});

// The entry that answers a request for `url_path` (query and fragment are ignored): the path
// itself, then with ".html", then its "index.html", and otherwise the entry document
// "/index.html". nullptr only if the table has no entry document.
const Asset* resolve_request(const AssetTable& table, std::string_view url_path);

}  // namespace tessarel::host::assets
