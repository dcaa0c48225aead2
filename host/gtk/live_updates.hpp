// Live updates for the window: watches the project the page scanned last and hands each settled
// change to the page through the one host-to-page event path.
#pragma once

#include <memory>

#include "commands/command_table.hpp"
#include "gtk/main_window.hpp"

namespace tessarel::host::gtk {

class LiveUpdates {
  public:
    explicit LiveUpdates(MainWindow* main);
    ~LiveUpdates();  // stops watching
    LiveUpdates(const LiveUpdates&) = delete;
    LiveUpdates& operator=(const LiveUpdates&) = delete;

    // Called on a worker thread after a scan answered: the scanned project is watched from now
    // on instead of any project watched before. Scans of other projects started earlier and
    // finished later do not take the watch back.
    TreeScanned on_tree_scanned();

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tessarel::host::gtk
