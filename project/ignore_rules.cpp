#include "project/ignore_rules.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "project/git_repository.hpp"
#include "project/project_files.hpp"
#include "project/project_paths.hpp"
#include "project/scan_rules.hpp"
#include "project/unique_fd.hpp"
#include "project/whole_file.hpp"

namespace tessarel::project {

// What holds for the whole repository. The index is read once per scan, mapped: for the Linux
// source (78,329 entries, an 8 MB index) that takes 10 to 20 ms, a few percent of the scan. So
// the scan reads it itself: a `git ls-files` process costs more than the whole scan (0.57 s of
// processor time there), and a Git library would be a dependency for one sorted list.
struct GitRules {
    GitRepository repository;
    IgnorePatterns info_exclude;
    IgnorePatterns excludes_file;
    TrackedPaths tracked;
};

namespace {

// Git skips ignore files larger than this.
constexpr off_t kMaxIgnoreFileSize = off_t{100} << 20;

// The ignore file `name` in the folder `at_fd` as text; nothing when it is missing, unreadable,
// too large, or a symbolic link (Git does not follow a link for a .gitignore in the work tree).
std::string read_ignore_file(int at_fd, const char* name, bool follow_link) {
    UniqueFd fd(
        openat(at_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW)));
    if (!fd) return {};
    return read_whole_file(fd.get(), kMaxIgnoreFileSize).value_or(std::string());
}

std::shared_ptr<const GitRules> load_git_rules(GitRepository repository) {
    auto rules = std::make_shared<GitRules>();
    const std::string exclude =
        read_ignore_file(AT_FDCWD, (repository.common_dir + "/info/exclude").c_str(), true);
    rules->info_exclude = IgnorePatterns::parse(exclude, "");
    if (const std::string path = git_excludes_file(repository); !path.empty()) {
        rules->excludes_file =
            IgnorePatterns::parse(read_ignore_file(AT_FDCWD, path.c_str(), true), "");
    }
    rules->tracked = TrackedPaths::read(repository.git_dir + "/index", git_hash_size(repository));
    rules->repository = std::move(repository);
    return rules;
}

const std::shared_ptr<const FolderRules>& fixed_names() {
    static const auto rules = std::make_shared<const FolderRules>();
    return rules;
}

}  // namespace

std::shared_ptr<const FolderRules> FolderRules::repository_top(GitRepository repository,
                                                               int folder_fd) {
    auto rules = std::make_shared<FolderRules>();
    rules->own_ = IgnorePatterns::parse(read_ignore_file(folder_fd, ".gitignore", false), "");
    rules->git_ = load_git_rules(std::move(repository));
    rules->own_files_read_ = true;
    return rules;
}

std::shared_ptr<const FolderRules> FolderRules::for_project(std::string_view root_path,
                                                            IgnoreRules kind) {
    if (kind == IgnoreRules::names) return fixed_names();
    char resolved[PATH_MAX];
    if (!realpath(std::string(root_path).c_str(), resolved)) return fixed_names();
    auto repository = find_git_repository(resolved);
    if (!repository) return fixed_names();
    const std::string work_tree = repository->work_tree;
    UniqueFd top(open(work_tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::shared_ptr<const FolderRules> rules = repository_top(std::move(*repository), top.get());
    // The project may be a folder inside the work tree: the folders on the way add their
    // .gitignore files. The user chose this folder, so it is shown whole even where Git would
    // ignore it or a folder above it; only its entries follow the rules.
    std::string_view rest = std::string_view(resolved).substr(work_tree.size());
    std::string path = work_tree;
    while (!rest.empty()) {
        rest.remove_prefix(rest.find_first_not_of('/'));
        const std::string_view name = rest.substr(0, rest.find('/'));
        rest.remove_prefix(name.size());
        if (name.empty()) break;
        path += '/';
        path += name;
        UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        rules = enter(rules, name, EntryVerdict::show);
        if (auto own = read_own_files(rules, fd.get(), path)) rules = std::move(own);
    }
    return rules;
}

std::shared_ptr<const FolderRules> FolderRules::enter(
    const std::shared_ptr<const FolderRules>& rules, std::string_view name, EntryVerdict verdict) {
    if (!rules->git_) return rules;
    auto child = std::make_shared<FolderRules>();
    child->git_ = rules->git_;
    child->parent_ = rules->own_.empty() ? rules->parent_ : rules;
    child->path_.reserve(rules->path_.size() + name.size() + 1);
    child->path_ = rules->path_;
    child->path_ += name;
    child->path_ += '/';
    child->tracked_only_ = rules->tracked_only_ || verdict == EntryVerdict::tracked_only;
    return child;
}

std::shared_ptr<const FolderRules> FolderRules::read_own_files(
    const std::shared_ptr<const FolderRules>& rules, int folder_fd, std::string_view folder_path) {
    if (!rules->git_ || rules->own_files_read_ || folder_fd < 0) return nullptr;
    // A repository of its own (a submodule, a clone inside the project) follows its own rules.
    if (auto nested = git_repository_at(folder_fd, folder_path)) {
        return repository_top(std::move(*nested), folder_fd);
    }
    // Git never reads the ignore files of a folder it ignores.
    if (rules->tracked_only_) return nullptr;
    auto own =
        IgnorePatterns::parse(read_ignore_file(folder_fd, ".gitignore", false), rules->path_);
    if (own.empty()) return nullptr;
    auto with_own = std::make_shared<FolderRules>(*rules);
    with_own->own_ = std::move(own);
    with_own->own_files_read_ = true;
    return with_own;
}

std::shared_ptr<const FolderRules> FolderRules::for_sub_folder(
    const std::shared_ptr<const FolderRules>& root_rules, std::string_view root_path,
    std::string_view relative_path) {
    std::shared_ptr<const FolderRules> rules = root_rules;
    std::string path(root_path);
    // Each folder on the way is opened beneath the root, following no link, as the scan does.
    const UniqueFd root_fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string relative;
    while (!relative_path.empty()) {
        const std::string_view name = relative_path.substr(0, relative_path.find('/'));
        relative_path.remove_prefix(std::min(relative_path.size(), name.size() + 1));
        if (name.empty()) continue;
        const EntryVerdict verdict = rules->check(name, true);
        if (verdict == EntryVerdict::hide) return nullptr;
        path = join_path(path, name);
        relative = relative.empty() ? std::string(name) : join_path(relative, name);
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        const int opened = root_fd ? open_beneath(root_fd.get(), relative, kFlags) : -1;
        UniqueFd fd(opened >= 0 ? opened : -1);
        rules = enter(rules, name, verdict);
        if (auto own = read_own_files(rules, fd.get(), path)) rules = std::move(own);
    }
    return rules;
}

EntryVerdict FolderRules::check(std::string_view name, bool is_directory) const {
    if (!git_) {
        const bool ignored =
            is_directory ? is_ignored_folder_name(name) : is_ignored_file_name(name);
        return ignored ? EntryVerdict::hide : EntryVerdict::show;
    }
    if (name == ".git" || (!is_directory && is_save_temporary_name(name))) return EntryVerdict::hide;
    thread_local std::string path;
    path.assign(path_);
    path.append(name);
    const auto tracked = [&] {
        if (is_directory) {
            return git_->tracked.holds_tracked(path) ? EntryVerdict::tracked_only
                                                     : EntryVerdict::hide;
        }
        return git_->tracked.is_tracked(path) ? EntryVerdict::show : EntryVerdict::hide;
    };
    if (tracked_only_) return tracked();
    // The nearest .gitignore that has a say decides, then info/exclude, then the user's file.
    IgnoreMatch match = IgnoreMatch::none;
    for (const FolderRules* rules = own_.empty() ? parent_.get() : this;
         rules && match == IgnoreMatch::none; rules = rules->parent_.get()) {
        match = rules->own_.match(path, path_.size(), is_directory);
    }
    if (match == IgnoreMatch::none)
        match = git_->info_exclude.match(path, path_.size(), is_directory);
    if (match == IgnoreMatch::none)
        match = git_->excludes_file.match(path, path_.size(), is_directory);
    return match == IgnoreMatch::ignored ? tracked() : EntryVerdict::show;
}

}  // namespace tessarel::project
