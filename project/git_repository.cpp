/*
 * Finds the Git repository around a folder, reads the few configuration values the scan needs, and
 * loads the list of paths the index tracks. find_git_repository and git_repository_at locate a
 * `.git` folder or a `.git` file with a "gitdir:" line, and repository_for accepts the result only
 * when HEAD and an objects folder exist. config_value feeds every configuration file, in Git's
 * order, through one ConfigReader, so a value set later replaces an earlier one.
 * TrackedPaths::read maps the index and keeps string views into that mapping, or for version 4
 * into one rebuilt string. Shared pointers keep both buffers alive for as long as any copy of the
 * TrackedPaths lives.
 */
#include "project/git_repository.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "project/unique_fd.hpp"
#include "project/whole_file.hpp"

namespace tessarel::project {
namespace {

// Config and index files larger than this are not Git's (and not read whole into memory).
constexpr off_t kMaxFileSize = off_t{1} << 30;

// Opens `path` relative to `at_fd` and reads it with the kMaxFileSize limit; nullopt when the open
// fails or when read_whole_file returns nullopt.
std::optional<std::string> read_small_file(int at_fd, const std::string& path) {
    UniqueFd fd(openat(at_fd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    return read_whole_file(fd.get(), kMaxFileSize);
}

std::optional<std::string> read_file_text(const std::string& path) {
    return read_small_file(AT_FDCWD, path);
}

// Examples: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string parent_of(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

// An absolute `name` replaces the folder. Nothing is normalised: ("/r/.git", "../x") gives
// "/r/.git/../x".
std::string joined(std::string_view folder, std::string_view name) {
    if (name.starts_with('/')) return std::string(name);
    std::string out(folder);
    if (!out.ends_with('/')) out += '/';
    out += name;
    return out;
}

// Strips spaces, tabs, CR and LF from both ends; an all-blank text gives "".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Only "~" and "~/..." are expanded, and "~user" is left as it is. With HOME unset, "~/x" becomes
// "/x".
std::string expand_home(std::string value) {
    if (value == "~" || value.starts_with("~/")) return environment("HOME") + value.substr(1);
    return value;
}

// stat follows symbolic links. With `folder` set, the path must also be a directory.
bool exists(const std::string& path, bool folder) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (!folder || S_ISDIR(info.st_mode));
}

// The Git folder named by a `.git` file's "gitdir: " line, relative to the file's folder.
std::optional<std::string> git_dir_from_file(const std::string& text, const std::string& folder) {
    if (!text.starts_with("gitdir:")) return std::nullopt;
    // 7 is the length of "gitdir:". The trim drops the file's trailing newline.
    std::string target = trimmed(std::string_view(text).substr(7));
    if (target.empty()) return std::nullopt;
    return joined(folder, target);
}

std::optional<GitRepository> repository_for(const std::string& git_dir,
                                            const std::string& work_tree) {
    // common_dir starts as git_dir and is replaced by the commondir file's text, joined relative
    // to git_dir. The objects folder is then checked there.
    if (!exists(git_dir + "/HEAD", false)) return std::nullopt;
    GitRepository repository{work_tree, git_dir, git_dir};
    if (auto common = read_file_text(git_dir + "/commondir")) {
        const std::string name = trimmed(*common);
        if (!name.empty()) repository.common_dir = joined(git_dir, name);
    }
    if (!exists(repository.common_dir + "/objects", true)) return std::nullopt;
    return repository;
}

// One `[section] key = value` file of Git's configuration, read far enough for the few keys
// the scan needs. `[include] path` is followed; conditional includes are not.
class ConfigReader {
  public:
    ConfigReader(std::string_view section, std::string_view key) : section_(section), key_(key) {}

    void read(const std::string& path, int depth = 0) {
        // Include chains deeper than 10 are cut off, which also ends include cycles.
        if (depth > 10) return;
        const auto text = read_file_text(path);
        if (!text) return;
        std::string current;
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            // A line ending in one backslash continues on the next line. A line ending in two
            // backslashes ends with an escaped backslash instead.
            while (line.ends_with('\\') && !line.ends_with("\\\\")) {
                std::string next;
                if (!std::getline(lines, next)) break;
                line.pop_back();
                line += next;
            }
            std::string_view rest = line;
            // On an all-blank line find_first_not_of returns npos, and min clamps it so the view
            // becomes empty.
            rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
            if (rest.starts_with('[')) {
                const auto close = rest.find(']');
                // Values taken from earlier lines stay in value_.
                if (close == std::string_view::npos) return;  // Git refuses the whole file
                current = section_name(rest.substr(1, close - 1));
                // A key may follow the header on the same line, as in "[core] excludesfile = x".
                rest.remove_prefix(close + 1);
                rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
            }
            if (rest.empty() || rest[0] == '#' || rest[0] == ';') continue;
            const auto eq = rest.find('=');
            // With no "=", substr takes the whole rest. Names are lowercased, so `key_` must be
            // passed in lowercase for a match.
            std::string name = trimmed(rest.substr(0, eq));
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            // A key written without "=" counts as the boolean true.
            const std::string value =
                eq == std::string_view::npos ? "true" : config_value(rest.substr(eq + 1));
            if (current == "include" && name == "path") {
                // An include's path is taken relative to the folder of the file that includes it.
                read(joined(parent_of(path), expand_home(value)), depth + 1);
            } else if (current == section_ && name == key_) {
                // Each match overwrites value_. The same reader reads every file, so the last
                // setting anywhere wins.
                value_ = value;
            }
        }
    }

    const std::optional<std::string>& value() const { return value_; }

  private:
    // "core", "Core" and "core" with a sub-section are told apart; only plain sections count.
    static std::string section_name(std::string_view header) {
        std::string name = trimmed(header);
        // A header with a blank, a quote or a dot names a sub-section. "\x01" equals neither
        // "include" nor the plain section names the callers pass, so keys below it are skipped.
        if (name.find_first_of(" \t\".") != std::string::npos) return "\x01";
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        return name;
    }

    // A value: quotes group, backslash escapes, "#" or ";" outside quotes ends it.
    static std::string config_value(std::string_view raw) {
        std::string value;
        bool quoted = false;
        // Example: raw `  "a b "  # c`. The quotes keep kept at 4 after "a b ", the two spaces
        // after them are not counted, and "#" stops the loop, so the result is "a b ".
        std::size_t kept = 0;  // length without trailing unquoted blanks
        raw.remove_prefix(std::min(raw.size(), raw.find_first_not_of(" \t")));
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '"') {
                quoted = !quoted;
                kept = value.size();
                continue;
            }
            if (!quoted && (c == '#' || c == ';')) break;
            // A backslash as the last byte is kept as a literal. Other escaped bytes, such as \",
            // are kept as themselves without toggling the quotes.
            if (c == '\\' && i + 1 < raw.size()) {
                const char e = raw[++i];
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e;
                kept = value.size();
                continue;
            }
            value += c;
            if (quoted || (c != ' ' && c != '\t' && c != '\r')) kept = value.size();
        }
        value.resize(kept);
        return value;
    }

    std::string section_;
    std::string key_;
    std::optional<std::string> value_;
};

// The configuration files in Git's order; a later one overrides an earlier one.
std::vector<std::string> config_files(const GitRepository& repository) {
    std::vector<std::string> files;
    // Any non-empty GIT_CONFIG_NOSYSTEM skips the system file.
    if (environment("GIT_CONFIG_NOSYSTEM").empty()) {
        const std::string system = environment("GIT_CONFIG_SYSTEM");
        files.push_back(system.empty() ? "/etc/gitconfig" : system);
    }
    // GIT_CONFIG_GLOBAL replaces both the XDG file and ~/.gitconfig. Otherwise ~/.gitconfig is
    // read after the XDG file and wins over it.
    const std::string global = environment("GIT_CONFIG_GLOBAL");
    if (!global.empty()) {
        files.push_back(global);
    } else {
        const std::string xdg = environment("XDG_CONFIG_HOME");
        const std::string home = environment("HOME");
        if (!xdg.empty()) {
            files.push_back(xdg + "/git/config");
        } else if (!home.empty()) {
            files.push_back(home + "/.config/git/config");
        }
        if (!home.empty()) files.push_back(home + "/.gitconfig");
    }
    // Missing files are skipped, because read_file_text returns nullopt for them. config.worktree
    // comes from this work tree's own git_dir and is read last.
    files.push_back(repository.common_dir + "/config");
    files.push_back(repository.git_dir + "/config.worktree");
    return files;
}

std::optional<std::string> config_value(const GitRepository& repository, std::string_view section,
                                        std::string_view key) {
    ConfigReader reader(section, key);
    for (const auto& file : config_files(repository)) reader.read(file);
    return reader.value();
}

// The caller must make sure four bytes are readable at `p`.
std::uint32_t big_endian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

std::optional<GitRepository> find_git_repository(std::string_view folder) {
    std::string path(folder);
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    struct stat start {};
    // The starting folder's device is recorded for the file-system boundary test below.
    if (stat(path.c_str(), &start) != 0) return std::nullopt;
    for (;;) {
        const std::string dot_git = joined(path, ".git");
        struct stat info {};
        // lstat makes a symbolic link named `.git` neither a folder nor a regular file, so the
        // search moves on to the parent.
        if (lstat(dot_git.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                // A `.git` folder that lacks HEAD or objects is passed over, and the search
                // continues upward.
                if (auto repository = repository_for(dot_git, path)) return repository;
            } else if (S_ISREG(info.st_mode)) {
                // A `.git` file that names no Git folder is a broken work tree: Git itself
                // stops here with an error, so the scan does not look further up either.
                const auto text = read_file_text(dot_git);
                const auto git_dir = text ? git_dir_from_file(*text, path) : std::nullopt;
                return git_dir ? repository_for(*git_dir, path) : std::nullopt;
            }
        }
        if (path == "/") return std::nullopt;
        const std::string parent = parent_of(path);
        struct stat above {};
        // Each parent is compared with the starting folder's device, so the walk stops on entering
        // another file system.
        if (stat(parent.c_str(), &above) != 0 || above.st_dev != start.st_dev) return std::nullopt;
        path = parent;
    }
}

// Checks only this folder and never walks upward. A `.git` that is a symbolic link or a special
// file gives nullopt. The file is read through `folder_fd`, while the returned paths are built
// from `folder_path`.
std::optional<GitRepository> git_repository_at(int folder_fd, std::string_view folder_path) {
    struct stat info {};
    if (fstatat(folder_fd, ".git", &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    std::string folder(folder_path);
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    if (S_ISDIR(info.st_mode)) return repository_for(joined(folder, ".git"), folder);
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    const auto text = read_small_file(folder_fd, ".git");
    const auto git_dir = text ? git_dir_from_file(*text, folder) : std::nullopt;
    return git_dir ? repository_for(*git_dir, folder) : std::nullopt;
}

std::string git_excludes_file(const GitRepository& repository) {
    // A configured but empty value returns "", which the caller treats as no excludes file.
    if (auto configured = config_value(repository, "core", "excludesfile")) {
        return expand_home(*configured);
    }
    const std::string xdg = environment("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg + "/git/ignore";
    const std::string home = environment("HOME");
    // Empty when neither XDG_CONFIG_HOME nor HOME is set.
    return home.empty() ? std::string() : home + "/.config/git/ignore";
}

std::size_t git_hash_size(const GitRepository& repository) {
    auto format = config_value(repository, "extensions", "objectformat").value_or("sha1");
    std::transform(format.begin(), format.end(), format.begin(), ::tolower);
    // Any format other than "sha256", including unknown ones, gives the 20 bytes of SHA-1.
    return format == "sha256" ? 32 : 20;
}

// The index: "DIRC", version, entry count, then the entries sorted by path. Each entry holds
// 40 bytes of file data, the object hash, 16 bits of flags (the low 12 the path's length),
// with version 3 and up 16 more flag bits when the extended bit is set, then the path. Versions
// 2 and 3 end the path with NUL bytes up to a multiple of 8; version 4 writes the path as the
// number of bytes to drop from the previous one and the NUL-terminated rest.
TrackedPaths TrackedPaths::read(const std::string& index_path, std::size_t hash_size) {
    TrackedPaths paths;
    UniqueFd fd(open(index_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // A missing, empty or non-regular index yields no paths while readable() stays true.
    if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return paths;
    }
    // Mapped rather than read: the paths are used where they lie, without a copy.
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) return paths;
    paths.mapping_ = std::shared_ptr<const void>(
        mapped, [size](const void* p) { munmap(const_cast<void*>(p), size); });
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const std::string_view data(static_cast<const char*>(mapped), size);
    // A fresh object holds no views, so the mapping held by `paths` is released on return.
    const auto fail = [] {
        TrackedPaths unreadable;
        unreadable.readable_ = false;
        return unreadable;
    };
    if (size < 12 || std::memcmp(bytes, "DIRC", 4) != 0) return fail();
    const std::uint32_t version = big_endian32(bytes + 4);
    const std::uint32_t count = big_endian32(bytes + 8);
    // Bounds the count against the file size before reserve, so a corrupt count cannot ask for a
    // huge allocation.
    if (version < 2 || version > 4 || count > size / 8) return fail();
    auto rebuilt = std::make_shared<std::string>();
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // version 4: offset, size
    std::size_t pos = 12;
    std::string previous;
    paths.paths_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The 40 bytes of file data and the hash come before the flags; with SHA-1 the first
        // entry's flags sit at byte 72.
        const std::size_t flags_at = pos + 40 + hash_size;
        if (flags_at + 2 > size) return fail();
        const unsigned flags = (unsigned{bytes[flags_at]} << 8) | bytes[flags_at + 1];
        std::size_t name_at = flags_at + 2;
        // Bit 0x4000 is the extended flag. It adds two bytes only from version 3 on.
        if ((flags & 0x4000) && version >= 3) name_at += 2;
        if (name_at > size) return fail();
        const std::string_view rest = data.substr(name_at);
        if (version == 4) {
            std::size_t drop = 0;
            std::size_t used = 0;
            unsigned char c = 0;
            // Example: bytes 0x81 0x05. The first gives drop 1, and the second gives ((1 + 1) <<
            // 7) | 5 = 261. At most 10 bytes are read.
            do {  // Git's offset varint: 7 bits a byte, each continuation adds one
                if (used == rest.size() || used > 9) return fail();
                c = static_cast<unsigned char>(rest[used++]);
                drop = used == 1 ? (c & 127) : ((drop + 1) << 7) | (c & 127);
            } while (c & 128);
            const auto end = rest.find('\0', used);
            if (end == std::string_view::npos || drop > previous.size()) return fail();
            previous.resize(previous.size() - drop);
            previous.append(rest.substr(used, end - used));
            // Offsets are stored rather than views because `rebuilt` may reallocate while it
            // grows. The views are made after the loop.
            spans.emplace_back(rebuilt->size(), previous.size());
            rebuilt->append(previous);
            // `end` counts from name_at, so pos lands just past the NUL; version 4 has no padding.
            pos = name_at + end + 1;
        } else {
            const auto end = rest.find('\0');
            if (end == std::string_view::npos) return fail();
            // A sparse index folds whole folders into one entry ending in "/"; it stays so,
            // which keeps Git's order and lets holds_tracked find it.
            paths.paths_.push_back(rest.substr(0, end));
            // Rounds the entry up to a multiple of 8 with one to eight NULs. Example with SHA-1
            // and "a.c": (62 + 3 + 8) / 8 * 8 = 72.
            pos += (name_at - pos + end + 8) / 8 * 8;
            if (pos > size) return fail();
        }
    }
    for (const auto& [offset, length] : spans) {
        paths.paths_.push_back(std::string_view(*rebuilt).substr(offset, length));
    }
    paths.rebuilt_ = std::move(rebuilt);
    return paths;
}

// string_view compares bytes as unsigned values, which matches the index's order. The result is
// valid only because the index is sorted.
std::size_t TrackedPaths::lower_bound(std::string_view key) const {
    return static_cast<std::size_t>(std::lower_bound(paths_.begin(), paths_.end(), key) -
                                    paths_.begin());
}

bool TrackedPaths::is_tracked(std::string_view path) const {
    const std::size_t i = lower_bound(path);
    return i < paths_.size() && paths_[i] == path;
}

bool TrackedPaths::holds_tracked(std::string_view path) const {
    std::string key(path);
    key += '/';
    const std::size_t i = lower_bound(key);
    // "src" looks up "src/". Entries such as "src-old/x" sort before it, because "-" is below "/",
    // and "srcx" sorts after it but fails starts_with. A lone file "src" does not count, while a
    // sparse "src/" entry does.
    return i < paths_.size() && paths_[i].starts_with(key);
}

}  // namespace tessarel::project
