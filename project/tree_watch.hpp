// Live updates of a scanned project: watches its folders and, after a burst of changes has
// settled, lists again only the folders that changed.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_tree.hpp"
#include "project/tree_scan.hpp"

namespace tessarel::project {

// One folder listed again. `listing` has the project root as its root_path; its folders[0] holds
// the folder's entries. A sub-folder that was there before is not entered (listed false) unless
// it is new, in which case its whole subtree is listed.
struct FolderUpdate {
    std::string relative_path;  // "" for the root
    ProjectTree listing;
};

// What one settled burst changed. Folder updates come parents first.
struct TreeChange {
    std::vector<FolderUpdate> folders{};
    // Files written or replaced, by relative path; `many_modified` instead when there were more
    // than kModifiedLimit of them.
    std::vector<std::string> modified{};
    bool many_modified = false;
    // Set once, on the last change: watching stopped (the system's watch limit was reached).
    bool stopped = false;
};

inline constexpr std::size_t kModifiedLimit = 256;

struct WatchOptions {
    ScanOptions scan{};  // for the folders listed again: the same rules as the full scan
    // A burst has settled when nothing happened for `quiet`; a change never waits longer than
    // `longest` after its first event.
    std::chrono::milliseconds quiet{120};
    std::chrono::milliseconds longest{2000};
    // Folders this watch may watch; 0 leaves the limit to the system.
    std::size_t max_folders = 0;
};

class TreeWatch {
  public:
    // Called on the watch's own thread, once for every settled burst.
    using Listener = std::function<void(TreeChange)>;

    // Watches the folders of `tree` (scanned from `root_path` with options.scan) and starts the
    // watch thread. Fails only when the system offers no watching at all; a watch limit reached
    // here is reported through the listener (stopped) right away.
    static std::expected<std::unique_ptr<TreeWatch>, std::string> start(std::string_view root_path,
                                                                         const ProjectTree& tree,
                                                                         WatchOptions options,
                                                                         Listener listener);
    ~TreeWatch();  // stops the thread; no call to the listener begins after it returns
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;

    // The number of folders watched now.
    std::size_t watched_folders() const;

    struct State;

  private:
    explicit TreeWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tessarel::project
