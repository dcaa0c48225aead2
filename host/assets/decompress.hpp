// Turns an asset store entry back into the file's bytes.
#pragma once

#include <expected>
#include <string>

#include "assets/asset_table.hpp"

namespace tessarel::host::assets {

// The entry's original bytes, or a message if its data is not the Brotli stream it claims.
std::expected<std::string, std::string> decompress(const Asset& asset);

}  // namespace tessarel::host::assets
