// The web context: the page's persistent data folders, the app origin and WebDriver access.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/answer_store.hpp"
#include "gtk/data_folders.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

// A context whose local storage and cache live in `folders`, serving the app origin (the
// embedded page and the large answers in `answers`). With `automation`, WebDriver may start a
// session, which drives the main window's view.
GObjectPtr<WebKitWebContext> create_web_context(const DataFolders& folders, bool automation,
                                                MainWindow& main, bridge::AnswerStore& answers);

}  // namespace tessarel::host::gtk
