// The host's side of the page's clipboard function (bridge/clipboard_text.hpp): the text arrives
// from the page's process as a sealed memory file, is checked, and owns the system clipboard.
#pragma once

#include <webkit2/webkit2.h>

namespace tessarel::host::gtk {

// Answers the clipboard messages of `view`'s page while the view shows the application's page.
void answer_clipboard_messages(WebKitWebView* view);

// The folder of page-process modules that lies beside the window module, or nullptr when the
// window module's own file cannot be told.
const char* web_extensions_folder();

}  // namespace tessarel::host::gtk
