/*
 * Holds the path rules as text operations. Paths are split into std::filesystem components and
 * compared component by component, and canonical paths come from realpath. resolve_project_file
 * joins a relative path to the canonical root, canonicalises the result and keeps it only when it
 * stays within the root.
 */
#include "project/project_paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "project/os_error.hpp"
#include "project/utf8_text.hpp"

namespace tessarel::project {
namespace {

// A path text with an embedded NUL would silently name a shorter path in every system call.
bool is_malformed(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

// "/a/proj/" yields "/", "a", "proj" and a last empty part, which is dropped so that it matches
// "/a/proj".
std::vector<std::filesystem::path> components(std::string_view text) {
    std::vector<std::filesystem::path> parts;
    for (const auto& part : std::filesystem::path(text)) parts.push_back(part);
    // A trailing separator shows up as a last empty component.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
}

struct FreeDeleter {
    // realpath called with a null buffer allocates the result with malloc, so it is released with
    // free.
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

std::expected<std::string, int> canonical_path(std::string_view path) {
    if (is_malformed(path)) return std::unexpected(EINVAL);
    const std::string text(path);
    std::unique_ptr<char, FreeDeleter> resolved(realpath(text.c_str(), nullptr));
    // realpath sets errno on failure, including ENOENT for a path that does not exist.
    if (!resolved) return std::unexpected(errno);
    return std::string(resolved.get());
}

std::expected<void, std::string> validate_project_root(std::string_view root_path) {
    struct stat info {};
    const std::string text(root_path);
    // A NUL in the text and any stat failure give the same message.
    if (is_malformed(root_path) || stat(text.c_str(), &info) != 0) {
        return std::unexpected("Project folder does not exist.");
    }
    if (!S_ISDIR(info.st_mode)) return std::unexpected("Project root is not a folder.");
    return {};
}

std::expected<std::string, std::string> relative_path_of(std::string_view root_path,
                                                         std::string_view entry_path) {
    const auto root = components(root_path);
    const auto entry = components(entry_path);
    // A purely lexical prefix test: no link or ".." is resolved here.
    if (entry.size() < root.size() || !std::equal(root.begin(), root.end(), entry.begin())) {
        return std::unexpected(
            "Could not compute relative path: the path does not lie under the "
            "project root");
    }
    // When the entry is the root itself, the result is empty.
    std::string relative;
    for (auto part = entry.begin() + static_cast<std::ptrdiff_t>(root.size()); part != entry.end();
         ++part) {
        if (!relative.empty()) relative += '/';
        append_valid_utf8(relative, part->native());
    }
    return relative;
}

std::expected<std::string, std::string> resolve_project_file(std::string_view root_path,
                                                             std::string_view relative_path) {
    if (relative_path.starts_with('/')) {
        return std::unexpected("Only project-relative files can be previewed.");
    }
    const auto root = canonical_path(root_path);
    if (!root)
        return std::unexpected("Could not resolve project root: " + os_error_text(root.error()));
    // realpath resolves links and "..", so for root "/p" the relative "../q" becomes "/q" and is
    // refused below; a file that does not exist fails here.
    const auto file = canonical_path(join_path(*root, relative_path));
    if (!file) return std::unexpected("Could not resolve file: " + os_error_text(file.error()));
    if (!is_within(*root, *file)) {
        return std::unexpected("File preview must stay inside the project.");
    }
    return *file;
}

bool is_within(std::string_view root, std::string_view path) {
    const auto root_parts = components(root);
    const auto path_parts = components(path);
    return path_parts.size() >= root_parts.size() &&
           std::equal(root_parts.begin(), root_parts.end(), path_parts.begin());
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    // For "/" and "a" this gives "/a", not "//a".
    if (!folder.ends_with('/')) joined += '/';
    joined.append(name);
    return joined;
}

}  // namespace tessarel::project
