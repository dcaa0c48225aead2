// Serves the page from the embedded asset store under the app origin (tessarel://app/...).
#pragma once

#include <webkit2/webkit2.h>

namespace tessarel::host::gtk {

// Registers the app scheme on `context`, marked secure and CORS-enabled, answered from the page
// assets built into the executable.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace tessarel::host::gtk
