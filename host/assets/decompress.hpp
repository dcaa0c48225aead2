// Turns an asset store entry back into the file's bytes.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "assets/asset_table.hpp"

namespace tessarel::host::assets {

// The entry's original bytes, or a message if its data is not the Brotli stream (or the file of
// that size) it claims.
std::expected<std::string, std::string> decompress(const Asset& asset);

// The file's bytes, without a copy, for an entry that the store holds as they are; nullopt for a
// compressed entry (and for one whose sizes disagree, which decompress() reports).
std::optional<std::span<const unsigned char>> uncompressed_bytes(const Asset& asset);

}  // namespace tessarel::host::assets
