// The page's own asset store, generated from the page build.
#pragma once

#include "assets/asset_table.hpp"

namespace tessarel::host::assets {

extern const AssetTable page_assets;

}  // namespace tessarel::host::assets
