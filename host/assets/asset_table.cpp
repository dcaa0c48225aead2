/*
 * Looks up page assets in the generated table: one hash of the key, masked to the slot count,
 * picks a single slot, and the slot's stored path confirms or rejects the key. resolve_request
 * tries several candidate keys for a URL through find_asset and ends on the entry document. A path
 * and its suffix are hashed one after the other, so a candidate key is never built as a new
 * string.
 */
#include "assets/asset_table.hpp"

namespace tessarel::host::assets {
namespace {

// FNV-1a steps; the generator runs the same ones.
constexpr std::uint32_t hash_bytes(std::uint32_t h, std::string_view bytes) {
    // Each step depends only on the running value and one byte, so hashing path and then suffix
    // gives the same value as hashing the two as one string.
    for (const char c : bytes) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
    }
    return h;
}

// Folds the high bits down into the low ones, which are the only bits find_asset's mask keeps.
constexpr std::uint32_t avalanche(std::uint32_t h) {
    h = (h ^ (h >> 16)) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    return h ^ (h >> 16);
}

// "/app.js?v=2#top" becomes "/app.js"; with neither character, npos makes substr keep the whole
// path.
std::string_view without_query(std::string_view url_path) {
    return url_path.substr(0, url_path.find_first_of("?#"));
}

}  // namespace

std::uint32_t path_hash(std::uint32_t seed, std::string_view path, std::string_view suffix) {
    return avalanche(hash_bytes(hash_bytes(0x811c9dc5u ^ seed, path), suffix));
}

const Asset* find_asset(const AssetTable& table, std::string_view path, std::string_view suffix) {
    if (table.slots.empty()) return nullptr;
    // The slot count is a power of two, so the mask is a modulo: with 64 slots, hash & 63. The
    // empty check keeps size() - 1 from wrapping.
    const auto& slot = table.slots[path_hash(table.seed, path, suffix) & (table.slots.size() - 1)];
    // Any key, even one not in the table, lands on some slot, so the stored path must equal path +
    // suffix: same length, starting with one and ending with the other.
    const bool matches = slot.data != nullptr && slot.path.size() == path.size() + suffix.size() &&
                         slot.path.starts_with(path) && slot.path.ends_with(suffix);
    return matches ? &slot : nullptr;
}

const Asset* resolve_request(const AssetTable& table, std::string_view url_path) {
    const auto path = without_query(url_path);
    // Both "/docs/" and "/docs" try "/docs/index.html".
    const std::string_view index_suffix = path.ends_with('/') ? "index.html" : "/index.html";
    for (const std::string_view suffix :
         {std::string_view{}, std::string_view{".html"}, index_suffix}) {
        if (const auto* found = find_asset(table, path, suffix)) return found;
    }
    return find_asset(table, "/index.html");
}

}  // namespace tessarel::host::assets
