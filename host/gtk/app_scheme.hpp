// The app origin (tessarel://app): the page's files and the large answers the page fetches.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/answer_store.hpp"

namespace tessarel::host::gtk {

// Registers the app scheme on `context`, marked secure and CORS-enabled. Answer paths are
// handed out from `answers` (once each); every other path is a page file (development builds
// take the page from the dev server and serve only answers here).
void register_app_scheme(WebKitWebContext* context, bridge::AnswerStore& answers);

}  // namespace tessarel::host::gtk
