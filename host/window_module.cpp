/*
 * Locates the window module among candidate paths and loads it with dlopen, answering its entry
 * function or a one-sentence reason. A caller builds the list with window_module_candidates, picks
 * the first existing file with find_window_module, then passes that path to load_window_module.
 */
#include "window_module.hpp"

#include <dlfcn.h>

#include <system_error>
#include <vector>

namespace tessarel::host {

namespace fs = std::filesystem;

std::optional<fs::path> find_window_module(std::span<const fs::path> candidates) {
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A failed status query (no such path, no permission) lands in the error_code and counts
        // as not a file, so the search moves on to the next candidate.
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> window_module_candidates(const fs::path& executable_dir,
                                               const fs::path& relative_install_path,
                                               const fs::path& file_name) {
    return {(executable_dir / relative_install_path / file_name).lexically_normal(),
            executable_dir / file_name};
}

std::expected<WindowEntry, std::string> load_window_module(const fs::path& path,
                                                           const char* entry_name) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::unexpected(std::string("cannot load the window module: ") + dlerror());
    }
    void* entry = dlsym(handle, entry_name);
    if (entry == nullptr) {
        return std::unexpected(std::string("the window module has no entry ") + entry_name);
    }
    return reinterpret_cast<WindowEntry>(entry);
}

}  // namespace tessarel::host
