// The tree scan. Folders are listed with getdents64; each is opened relative to its open parent
// or, past the folders kept open, beneath the folder the walk started from, never through a
// link, so that no folder swapped for a link can make the walk list names outside the project.
// The kind of each entry comes from the listing itself, and the walk keeps its own work list
// instead of recursing, so any depth the file system allows scans. Several threads may list
// folders at once; each listing is complete and sorted on its own, so the tree does not depend
// on their timing.
#include "project/tree_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "project/io_seams.hpp"
#include "project/lower_case.hpp"
#include "project/os_error.hpp"
#include "project/ignore_rules.hpp"
#include "project/project_files.hpp"
#include "project/project_paths.hpp"
#include "project/save_temporaries.hpp"
#include "project/scan_rules.hpp"
#include "project/unique_fd.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::project {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kListingBufferWords = 8 * 1024;  // 64 KiB of directory records

class OpenFolder {
  public:
    OpenFolder(int fd, std::atomic<int>& open_count) : fd_(fd), open_count_(open_count) {
        ++open_count_;
    }
    ~OpenFolder() {
        ::close(fd_);
        --open_count_;
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
    std::atomic<int>& open_count_;
};

struct FolderToScan {
    std::uint32_t folder = 0;  // the TreeFolder to fill
    std::string path;          // the root text joined with the folder names, as listed
    std::size_t name_start = 0;
    std::shared_ptr<const OpenFolder> parent;  // open parent, when kept
    // The rules of the parent folder (of the project, for the root) and what they said.
    std::shared_ptr<const FolderRules> rules;
    EntryVerdict verdict = EntryVerdict::show;
    unsigned level = 1;  // the root's entries are level 1
};

// Why a folder could not be listed: the system's error number (0 for anything else) and text.
struct ListFailure {
    int error = 0;
    std::string text;
};

// A folder that is gone or was replaced by a file or a link since its parent was listed (a link
// is never followed: opening beneath the root refuses it with ELOOP).
bool vanished(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// An entry as listed, before sibling order puts it in place.
struct Listed {
    std::uint32_t name_offset;  // in the TreeFolder's names
    std::uint32_t name_size;
    std::uint32_t key_offset;  // lower-cased name, in Scratch::keys
    std::uint32_t key_size;
    std::uint32_t raw_offset;  // folders only: the name's bytes as listed, in Scratch::raw
    std::uint32_t raw_size;
    bool is_directory;
    EntryVerdict verdict;
};

struct SubFolder {
    std::uint32_t entry;  // position in the sorted entries
    std::string_view raw_name;
    EntryVerdict verdict;
};

// Buffers a thread reuses from folder to folder.
struct Scratch {
    std::unique_ptr<std::uint64_t[]> records =
        std::make_unique<std::uint64_t[]>(kListingBufferWords);
    std::string keys;
    std::string raw;
    std::vector<Listed> listed;
    std::vector<std::uint32_t> order;     // listing index by sorted position
    std::vector<std::uint32_t> position;  // sorted position by listing index
    std::vector<SubFolder> sub_folders;   // in listing order
    std::shared_ptr<const FolderRules> rules;  // of the folder being listed
    bool rule_file_seen = false;               // the listing held a .gitignore or .git
    std::vector<std::string> temporaries;      // names of save temporaries the listing held
};

std::uint32_t size32(std::size_t n) {
    return static_cast<std::uint32_t>(n);
}

// The entry's kind from the listing; only a file system that reports none costs a metadata read
// (which does not follow links).
std::expected<unsigned char, int> entry_kind(int folder_fd, const dirent64& record) {
    if (record.d_type != DT_UNKNOWN && !seams::listing_without_types) return record.d_type;
    struct stat info {};
    if (fstatat(folder_fd, record.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(errno);
    }
    if (S_ISLNK(info.st_mode)) return DT_LNK;
    return S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
}

std::expected<void, int> add_entry(int folder_fd, const dirent64& record, TreeFolder& folder,
                                   Scratch& scratch) {
    const std::string_view name(record.d_name);
    if (name == "." || name == "..") return {};
    const auto kind = entry_kind(folder_fd, record);
    if (!kind && kind.error() == ENOENT) return {};  // removed since the listing
    if (!kind) return std::unexpected(kind.error());
    if (*kind == DT_LNK) return {};
    const bool is_directory = *kind == DT_DIR;
    if (!is_directory && is_save_temporary_name(name)) {
        scratch.temporaries.emplace_back(name);  // never shown; swept once the folder is listed
        return {};
    }
    if (FolderRules::is_rule_file(name)) scratch.rule_file_seen = true;
    const EntryVerdict verdict = scratch.rules->check(name, is_directory);
    if (verdict == EntryVerdict::hide) return {};

    Listed entry{};
    entry.is_directory = is_directory;
    entry.verdict = verdict;
    // The name is kept as listed, so that it always names this entry; only sibling order looks
    // at it as text, with U+FFFD for what is not valid UTF-8.
    entry.name_offset = size32(folder.names.size());
    folder.names.append(name);
    entry.name_size = size32(name.size());
    entry.key_offset = size32(scratch.keys.size());
    if (is_valid_utf8(name)) {
        append_lower_case(scratch.keys, name);
    } else {
        append_lower_case(scratch.keys, to_valid_utf8(name));
    }
    entry.key_size = size32(scratch.keys.size() - entry.key_offset);
    if (is_directory) {
        entry.raw_offset = size32(scratch.raw.size());
        scratch.raw.append(name);
        entry.raw_size = size32(name.size());
    }
    scratch.listed.push_back(entry);
    return {};
}

void put_in_sibling_order(TreeFolder& folder, Scratch& scratch) {
    const auto key = [&](std::uint32_t i) {
        const Listed& e = scratch.listed[i];
        return NodeSortKey{e.is_directory,
                           std::string_view(scratch.keys).substr(e.key_offset, e.key_size)};
    };
    scratch.order.resize(scratch.listed.size());
    for (std::uint32_t i = 0; i < scratch.order.size(); ++i) scratch.order[i] = i;
    // Ties keep the listing order, as a stable sort would.
    std::sort(scratch.order.begin(), scratch.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto c = compare_nodes(key(a), key(b));
        return c < 0 || (c == 0 && a < b);
    });

    folder.entries.resize(scratch.listed.size());
    auto& position = scratch.position;
    position.resize(scratch.listed.size());
    for (std::uint32_t p = 0; p < scratch.order.size(); ++p) {
        const Listed& e = scratch.listed[scratch.order[p]];
        folder.entries[p] = TreeEntry{e.name_offset, e.name_size, kNoFolder};
        position[scratch.order[p]] = p;
    }
    scratch.sub_folders.clear();
    for (std::uint32_t i = 0; i < scratch.listed.size(); ++i) {
        const Listed& e = scratch.listed[i];
        if (e.is_directory) {
            scratch.sub_folders.push_back(
                {position[i], std::string_view(scratch.raw).substr(e.raw_offset, e.raw_size),
                 e.verdict});
        }
    }
}

// Lists the open folder `fd` into `folder`, in sibling order; its sub-folders are left in
// scratch.sub_folders, in listing order.
std::expected<void, ListFailure> scan_folder(int fd, TreeFolder& folder, Scratch& scratch,
                                             const ScanControl* control) {
    scratch.keys.clear();
    scratch.raw.clear();
    scratch.listed.clear();
    scratch.rule_file_seen = false;
    scratch.temporaries.clear();
    char* const records = reinterpret_cast<char*>(scratch.records.get());
    for (;;) {
        const ssize_t n = getdents64(fd, records, kListingBufferWords * sizeof(std::uint64_t));
        if (n < 0) return std::unexpected(ListFailure{errno, {}});
        if (n == 0) break;
        if (control && control->cancelled.load(std::memory_order_relaxed)) {
            return std::unexpected(ListFailure{0, std::string(scan_cancelled_message)});
        }
        for (ssize_t pos = 0; pos < n;) {
            const auto& record = *reinterpret_cast<const dirent64*>(records + pos);
            pos += record.d_reclen;
            if (auto added = add_entry(fd, record, folder, scratch); !added) {
                return std::unexpected(ListFailure{added.error(), {}});
            }
        }
    }
    put_in_sibling_order(folder, scratch);
    return {};
}

class Walk {
  public:
    Walk(std::string_view root_path, std::shared_ptr<const FolderRules> rules,
         const ScanOptions& options, unsigned max_threads)
        : project_root_(options.project_root), depth_(options.depth), control_(options.control),
          slow_open_(options.slow_open), max_threads_(max_threads) {
        folders_.emplace_back();
        pending_.push_back(
            FolderToScan{0, std::string(root_path), 0, nullptr, std::move(rules), {}, 1});
    }

    std::expected<ProjectTree, std::string> run(std::string_view root_path, unsigned threads) {
        {
            std::lock_guard lock(mutex_);
            threads_ = threads;
            for (unsigned i = 1; i < threads; ++i) helpers_.emplace_back([this] { work(); });
        }
        work();
        // Once this thread has run out of work nobody adds helpers any more.
        std::vector<std::jthread> helpers;
        {
            std::lock_guard lock(mutex_);
            helpers = std::move(helpers_);
        }
        for (auto& helper : helpers) helper.join();
        if (failure_) return std::unexpected(std::move(*failure_));
        if (!vanished_.empty()) drop_vanished();
        ProjectTree tree;
        tree.root_path = to_valid_utf8(root_path);
        tree.folders.reserve(folders_.size());
        for (auto& folder : folders_) tree.folders.push_back(std::move(folder));
        return tree;
    }

  private:
    void work() {
        Scratch scratch;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return failure_ || !pending_.empty() || busy_ == 0; });
            if (failure_ || pending_.empty()) return;  // failed, or nothing left anywhere
            if (control_ && control_->cancelled.load(std::memory_order_relaxed)) {
                failure_ = std::string(scan_cancelled_message);
                wake_.notify_all();
                return;
            }
            FolderToScan item = std::move(pending_.back());
            pending_.pop_back();
            TreeFolder& folder = folders_[item.folder];
            ++busy_;
            lock.unlock();

            std::shared_ptr<const OpenFolder> opened;
            auto listed = list(item, folder, scratch, opened);
            item.parent.reset();

            lock.lock();
            --busy_;
            if (!listed && !record_failure(item, folder, listed.error())) {
                wake_.notify_all();
                return;
            }
            if (listed) queue_sub_folders(item, folder, scratch, opened);
            if (!scratch.sub_folders.empty() || busy_ == 0) wake_.notify_all();
            add_thread_if_waiting_for_disk();
        }
    }

    // Called with the lock held. Opens that wait for the disk mean more reads in flight help.
    void add_thread_if_waiting_for_disk() {
        if (!slow_seen_.exchange(false, std::memory_order_relaxed)) return;
        if (threads_ >= max_threads_ || pending_.size() < 2 || failure_) return;
        ++threads_;
        helpers_.emplace_back([this] { work(); });
    }

    // Called with the lock held. A sub-folder that cannot be listed keeps the reason and the walk
    // goes on (true); the root, or a failure that is no system error, ends it (false).
    bool record_failure(const FolderToScan& item, TreeFolder& folder, ListFailure& failure) {
        folder.entries.clear();
        folder.names.clear();
        if (item.folder != 0 && failure.error != 0) {
            folder.read_error = os_error_text(failure.error);
            if (vanished(failure.error)) vanished_.push_back(item.folder);
            return true;
        }
        if (failure.error != 0) {
            failure.text = "Could not read project folder '" + to_valid_utf8(item.path) +
                           "': " + os_error_text(failure.error);
        }
        if (!failure_) failure_ = std::move(failure.text);
        return false;
    }

    // Leaves out the entries of folders that vanished during the walk (their TreeFolder stays,
    // unreferenced and empty).
    void drop_vanished() {
        std::sort(vanished_.begin(), vanished_.end());
        for (auto& folder : folders_) {
            std::erase_if(folder.entries, [&](const TreeEntry& entry) {
                return entry.is_directory() &&
                       std::binary_search(vanished_.begin(), vanished_.end(), entry.folder);
            });
        }
    }

    // Opens and lists one folder; a stray exception (out of memory) fails the scan like an error.
    std::expected<void, ListFailure> list(const FolderToScan& item, TreeFolder& folder,
                                          Scratch& scratch,
                                          std::shared_ptr<const OpenFolder>& opened) noexcept {
        try {
            const bool is_root = item.folder == 0;
            const auto before = std::chrono::steady_clock::now();
            const char* name = item.path.c_str() + item.name_start;
            UniqueFd fd(is_root       ? open_top(item.path)
                        : item.parent ? openat(item.parent->fd(), name, kOpenFlags | O_NOFOLLOW)
                                      : open_below_top(item.path));
            if (std::chrono::steady_clock::now() - before >= slow_open_) {
                slow_seen_.store(true, std::memory_order_relaxed);
            }
            if (!fd) return std::unexpected(ListFailure{errno, {}});
            scratch.rules =
                is_root ? item.rules
                        : FolderRules::enter(item.rules,
                                             std::string_view(item.path).substr(item.name_start),
                                             item.verdict);
            auto listed = scan_folder(fd.get(), folder, scratch, control_);
            if (!listed) return listed;
            if (scratch.rule_file_seen) {
                // The folder's own rules decide what it shows: list it again with them.
                if (auto own = FolderRules::read_own_files(scratch.rules, fd.get(), item.path)) {
                    scratch.rules = std::move(own);
                    folder = TreeFolder{};
                    if (lseek(fd.get(), 0, SEEK_SET) != 0) {
                        return std::unexpected(ListFailure{errno, {}});
                    }
                    listed = scan_folder(fd.get(), folder, scratch, control_);
                    if (!listed) return listed;
                }
            }
            // A save killed between naming its temporary and renaming it left the name behind.
            if (!scratch.temporaries.empty()) {
                sweep_save_temporaries(fd.get(), scratch.temporaries);
            }
            if (listed && control_) {
                control_->entries.fetch_add(folder.entries.size(), std::memory_order_relaxed);
            }
            // Kept open while its sub-folders wait, so that they open by name.
            if (listed && !scratch.sub_folders.empty() &&
                open_count_ < seams::kept_open_limit.load(std::memory_order_relaxed)) {
                opened = std::make_shared<const OpenFolder>(fd.get(), open_count_);
                fd.release();
            }
            return {};
        } catch (const std::exception& e) {
            return std::unexpected(ListFailure{0, e.what()});
        }
    }

    // Opens the folder the walk starts from and keeps a descriptor of it in top_fd_, which every
    // folder the walk does not keep open is opened beneath. The folder of a rescan is itself
    // opened beneath the project root. Answers a descriptor to list, or -1 with errno set.
    int open_top(const std::string& path) {
        const std::string relative = project_root_.empty() ? "" : relative_to(project_root_, path);
        if (relative.empty()) {
            top_fd_ = UniqueFd(open(path.c_str(), kOpenFlags));
        } else {
            const UniqueFd project(open(project_root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!project) return -1;
            const int fd = open_beneath(project.get(), relative, kOpenFlags);
            if (fd < 0) {
                errno = -fd;
                return -1;
            }
            top_fd_ = UniqueFd(fd);
        }
        if (!top_fd_) return -1;
        top_ = path;
        return openat(top_fd_.get(), ".", kOpenFlags);
    }

    // A folder whose parent was not kept open: opened by its path below the top folder, each
    // component relative to the one above and no link followed, so that a folder swapped for a
    // link at any moment fails the open instead of leading outside the project. Answers a
    // descriptor or -1 with errno set.
    int open_below_top(const std::string& path) const {
        const int fd = open_beneath(top_fd_.get(), relative_to(top_, path), kOpenFlags);
        if (fd >= 0) return fd;
        errno = -fd;
        return -1;
    }

    // `path` (the folder `top` joined with names) without `top` and its separator.
    static std::string relative_to(std::string_view top, std::string_view path) {
        const std::size_t start = top.size() + (top.ends_with('/') ? 0 : 1);
        return std::string(path.substr(std::min(start, path.size())));
    }

    // Called with the lock held. Pushed in reverse so that a single thread takes them in
    // listing order, which makes its walk the plain depth-first one.
    void queue_sub_folders(const FolderToScan& item, TreeFolder& folder, Scratch& scratch,
                           const std::shared_ptr<const OpenFolder>& opened) {
        const std::size_t name_start = item.path.size() + (item.path.ends_with('/') ? 0 : 1);
        const bool enter = depth_ == 0 || item.level < depth_;
        for (auto sub = scratch.sub_folders.rbegin(); sub != scratch.sub_folders.rend(); ++sub) {
            const auto index = size32(folders_.size());
            folders_.emplace_back().listed = enter;
            folder.entries[sub->entry].folder = index;
            if (!enter) continue;
            pending_.push_back(FolderToScan{index, join_path(item.path, sub->raw_name),
                                            name_start, opened, scratch.rules, sub->verdict,
                                            item.level + 1});
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<FolderToScan> pending_;
    std::deque<TreeFolder> folders_;
    unsigned busy_ = 0;
    std::optional<std::string> failure_;
    std::vector<std::uint32_t> vanished_;  // folders that vanished during the walk
    std::string project_root_;             // set for the rescan of a folder inside the project
    // The folder the walk started from, as text and opened; set before any other folder is listed.
    std::string top_;
    UniqueFd top_fd_;
    unsigned depth_;
    std::atomic<int> open_count_{0};
    ScanControl* control_;
    std::chrono::nanoseconds slow_open_;
    unsigned max_threads_;
    unsigned threads_ = 1;                 // running, helpers_ and this one
    std::vector<std::jthread> helpers_;    // started by run() or added while waiting for disk
    std::atomic<bool> slow_seen_{false};
};

unsigned thread_count(const ScanOptions& options) {
    if (options.threads != 0) return options.threads;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

unsigned max_thread_count(const ScanOptions& options, unsigned threads) {
    if (options.max_threads != 0) return std::max(options.max_threads, threads);
    return options.threads == 0 ? std::max(io_thread_limit, threads) : threads;
}

}  // namespace

std::expected<ProjectTree, std::string> read_project_tree(std::string_view root_path,
                                                          ScanOptions options) {
    if (auto valid = validate_project_root(root_path); !valid)
        return std::unexpected(valid.error());
    const unsigned threads = thread_count(options);
    const auto rules =
        options.root_rules ? options.root_rules : FolderRules::for_project(root_path, options.ignore_rules);
    auto tree = Walk(root_path, rules, options, max_thread_count(options, threads))
                    .run(root_path, threads);
    const auto cancelled = [&] {
        return options.control && options.control->cancelled.load(std::memory_order_relaxed);
    };
    if (!tree && cancelled()) return std::unexpected(std::string(scan_cancelled_message));
    // With several threads the failure met first need not be the one a depth-first walk meets
    // first; the serial walk names that one, so the message never depends on timing.
    if (!tree && threads > 1) {
        if (options.control) options.control->entries.store(0, std::memory_order_relaxed);
        tree = Walk(root_path, rules, options, 1).run(root_path, 1);
        if (!tree && cancelled()) return std::unexpected(std::string(scan_cancelled_message));
    }
    return tree;
}

}  // namespace tessarel::project
