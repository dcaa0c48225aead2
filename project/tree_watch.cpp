// Live updates with inotify: one watch per listed folder, its events read on one thread that
// waits for a burst to settle and then lists again only the folders whose entries changed.
//
// Why inotify: measured on the Linux 6.1 source (4,900 folders; see bench/README.md), it
// watches every folder in a few milliseconds and costs the kernel about 1 KB a folder and us one
// map entry. GIO's directory monitors use the same inotify underneath but add a GObject, a
// GFile and a main-context dispatch for every folder and event, and deliver on the window's
// thread, where bursts of thousands of events would stutter the window. fanotify reports entry
// names only with FAN_REPORT_DFID_NAME on a whole file system, which needs CAP_SYS_ADMIN: not
// available to an ordinary user.
#include "project/tree_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <cstdint>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>

#include "project/os_error.hpp"
#include "project/unique_fd.hpp"

namespace tessarel::project {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW |
                                      IN_EXCL_UNLINK;

std::string child_path(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

bool is_within_folder(std::string_view folder, std::string_view path) {
    if (folder.empty()) return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::size_t depth_of(std::string_view path) {
    return path.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// Shallow paths first, so that a parent's listing reaches the page before its sub-folders'.
struct ShallowFirst {
    bool operator()(const std::string& a, const std::string& b) const {
        const auto da = depth_of(a);
        const auto db = depth_of(b);
        return da != db ? da < db : a < b;
    }
};

// The relative paths of the listed, readable folders of a tree, `prefix` being the tree's own.
void for_each_folder(const ProjectTree& tree, const std::string& prefix,
                     const std::function<void(const std::string&)>& visit) {
    struct Frame {
        std::uint32_t folder;
        std::string path;
    };
    std::vector<Frame> stack{{0, prefix}};
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        visit(frame.path);
        const TreeFolder& folder = tree.folders[frame.folder];
        for (const TreeEntry& entry : folder.entries) {
            if (!entry.is_directory()) continue;
            const TreeFolder& sub = tree.folders[entry.folder];
            if (!sub.listed || !sub.read_error.empty()) continue;
            stack.push_back({entry.folder, child_path(frame.path, folder.name_of(entry))});
        }
    }
}

// What a burst touched, gathered until it settles.
struct Burst {
    std::set<std::string, ShallowFirst> changed;  // folders whose entries changed
    std::set<std::string, ShallowFirst> rules_changed;  // folders whose .gitignore changed
    std::set<std::string> modified;               // files written or replaced
    bool any = false;
    Clock::time_point first;
    Clock::time_point last;
};

}  // namespace

struct TreeWatch::State {
    std::string root;
    WatchOptions options;
    Listener listener;
    UniqueFd inotify;
    UniqueFd stop;
    std::unordered_map<int, std::string> path_of;  // watch → folder
    std::map<std::string, int> watch_of;           // folder → watch
    std::atomic<std::size_t> watched{0};
    bool limit_reached = false;
    bool root_gone = false;
    Burst burst;
    std::thread thread;

    std::string absolute(std::string_view relative) const {
        if (relative.empty()) return root;
        return root + (root.ends_with('/') ? "" : "/") + std::string(relative);
    }

    // Watches one folder. A folder that cannot be watched (gone, unreadable) is listed again
    // whenever its parent changes; only the watch limit ends watching.
    void watch(const std::string& relative) {
        if (limit_reached) return;
        if (options.max_folders != 0 && watch_of.size() >= options.max_folders &&
            !watch_of.contains(relative)) {
            limit_reached = true;
            return;
        }
        // The root's own watch also says when the project folder itself goes away.
        const std::uint32_t mask = relative.empty() ? kFolderMask | IN_DELETE_SELF | IN_MOVE_SELF : kFolderMask;
        const int wd = inotify_add_watch(inotify.get(), absolute(relative).c_str(), mask);
        if (wd < 0) {
            if (errno == ENOSPC) limit_reached = true;
            return;
        }
        // The same folder reached under a new name (moved) keeps its watch.
        if (auto known = path_of.find(wd); known != path_of.end() && known->second != relative) {
            watch_of.erase(known->second);
        }
        path_of[wd] = relative;
        watch_of[relative] = wd;
        watched = watch_of.size();
    }

    // Stops watching a folder and everything below it.
    void forget(const std::string& relative) {
        auto it = watch_of.lower_bound(relative);
        while (it != watch_of.end() && it->first.starts_with(relative)) {
            if (!is_within_folder(relative, it->first)) {
                ++it;
                continue;
            }
            inotify_rm_watch(inotify.get(), it->second);
            path_of.erase(it->second);
            it = watch_of.erase(it);
        }
        watched = watch_of.size();
    }

    void note(const inotify_event& event) {
        const auto now = Clock::now();
        if (!burst.any) burst.first = now;
        burst.any = true;
        burst.last = now;
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were lost: everything is listed again.
            forget("");
            watch("");
            burst.changed.insert("");
            return;
        }
        const auto known = path_of.find(event.wd);
        if (known == path_of.end()) return;
        const std::string folder = known->second;
        if (folder.empty() && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
            root_gone = true;
            return;
        }
        if (event.mask & IN_IGNORED) {
            if (auto it = watch_of.find(folder); it != watch_of.end() && it->second == event.wd) {
                watch_of.erase(it);
            }
            path_of.erase(event.wd);
            watched = watch_of.size();
            return;
        }
        if (event.len == 0) return;
        const std::string child = child_path(folder, event.name);
        if (event.mask & IN_ISDIR) {
            if (event.mask & (IN_DELETE | IN_MOVED_FROM)) forget(child);
            if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB)) {
                // A folder whose permissions changed is listed again from scratch.
                if (event.mask & IN_ATTRIB) forget(child);
                burst.changed.insert(folder);
            }
            return;
        }
        if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
            burst.changed.insert(folder);
        }
        // New ignore rules may show or hide anything below their folder.
        if (options.scan.ignore_rules == IgnoreRules::git && std::string_view(event.name) == ".gitignore" &&
            (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE))) {
            burst.rules_changed.insert(folder);
        }
        if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) burst.modified.insert(child);
    }

    // Lists one folder again (`depth` levels, 0 for all) with the full scan's rules: those of
    // the project root carried down to the folder, so that a folder below an ignored one shows
    // only what Git tracks there, as in the full scan. Nothing when the folder is gone or the
    // rules now leave it out (its parent's listing says so).
    std::optional<ProjectTree> list_folder(const std::shared_ptr<const FolderRules>& root_rules,
                                           const std::string& relative, unsigned depth) const {
        ScanOptions scan = options.scan;
        scan.threads = 1;
        scan.depth = depth;
        scan.root_rules = relative.empty() ? root_rules
                                           : FolderRules::for_sub_folder(root_rules, root, relative);
        if (!scan.root_rules) return std::nullopt;
        scan.project_root = root;
        auto listing = read_project_tree(absolute(relative), scan);
        if (!listing) return std::nullopt;  // gone: its parent's listing says so
        listing->root_path = root;
        return std::move(*listing);
    }

    TreeChange settle() {
        TreeChange change;
        // Read once for the whole burst: Git's index and the ignore files as they are now.
        const auto root_rules = burst.changed.empty() && burst.rules_changed.empty()
                                    ? nullptr
                                    : FolderRules::for_project(root, options.scan.ignore_rules);
        // Folders listed whole: new ones (no watch yet) and those under changed ignore rules.
        std::set<std::string, ShallowFirst> fresh = std::move(burst.rules_changed);
        for (const auto& folder : burst.changed) {
            bool inside_fresh = false;
            for (const auto& f : fresh) inside_fresh = inside_fresh || is_within_folder(f, folder);
            if (inside_fresh) continue;
            auto listing = list_folder(root_rules, folder, 1);
            if (!listing) continue;
            // Sub-folders without a watch are new here (created, moved in, readable again):
            // their whole subtree is listed.
            const TreeFolder& top = listing->folders[0];
            for (const TreeEntry& entry : top.entries) {
                if (!entry.is_directory()) continue;
                const std::string sub = child_path(folder, top.name_of(entry));
                if (!watch_of.contains(sub)) fresh.insert(sub);
            }
            change.folders.push_back({folder, std::move(*listing)});
        }
        std::vector<std::string> whole;  // shallow first, so a folder's parent comes before it
        for (const auto& folder : fresh) {
            if (std::ranges::any_of(whole, [&](const std::string& w) { return is_within_folder(w, folder); })) {
                continue;
            }
            auto listing = list_folder(root_rules, folder, 0);
            if (!listing) continue;
            whole.push_back(folder);
            for_each_folder(*listing, folder, [&](const std::string& path) { watch(path); });
            change.folders.push_back({folder, std::move(*listing)});
        }
        if (burst.modified.size() > kModifiedLimit) {
            change.many_modified = true;
        } else {
            change.modified.assign(burst.modified.begin(), burst.modified.end());
        }
        burst = Burst{};
        return change;
    }

    bool read_events() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(inotify.get(), buffer, sizeof buffer);
            if (n < 0) return errno == EAGAIN || errno == EINTR;
            if (n == 0) return true;
            for (ssize_t at = 0; at < n;) {
                const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
                note(event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

    // When the burst counts as settled.
    Clock::time_point due() const {
        return std::min(burst.last + options.quiet, burst.first + options.longest);
    }

    int wait_ms() const {
        if (!burst.any) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due() - Clock::now());
        return static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }

    void run() {
        pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}};
        for (;;) {
            const int ready = poll(fds, 2, wait_ms());
            if (ready < 0 && errno != EINTR) return;
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) && !read_events()) return;
            if (burst.any && Clock::now() >= due()) {
                TreeChange change = root_gone ? TreeChange{.root_gone = true} : settle();
                change.stopped = limit_reached && !root_gone;
                if (!change.folders.empty() || !change.modified.empty() ||
                    change.many_modified || change.stopped || change.root_gone) {
                    listener(std::move(change));
                }
                if (limit_reached || root_gone) return;
            }
        }
    }
};

std::expected<std::unique_ptr<TreeWatch>, std::string> TreeWatch::start(std::string_view root_path,
                                                                         const ProjectTree& tree,
                                                                         WatchOptions options,
                                                                         Listener listener) {
    auto state = std::make_unique<State>();
    state->root = std::string(root_path);
    state->options = options;
    state->listener = std::move(listener);
    state->inotify = UniqueFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!state->inotify) return std::unexpected("Could not watch the project: " + os_error_text(errno));
    state->stop = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->stop) return std::unexpected("Could not watch the project: " + os_error_text(errno));
    for_each_folder(tree, "", [&](const std::string& path) { state->watch(path); });
    if (state->limit_reached) {
        state->forget("");
        state->listener(TreeChange{.stopped = true});
        return std::unique_ptr<TreeWatch>(new TreeWatch(std::move(state)));
    }
    State* running = state.get();
    state->thread = std::thread([running] { running->run(); });
    return std::unique_ptr<TreeWatch>(new TreeWatch(std::move(state)));
}

TreeWatch::TreeWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

TreeWatch::~TreeWatch() {
    if (state_->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(state_->stop.get(), &one, sizeof one);
        state_->thread.join();
    }
}

std::size_t TreeWatch::watched_folders() const {
    return state_->watched;
}

}  // namespace tessarel::project
