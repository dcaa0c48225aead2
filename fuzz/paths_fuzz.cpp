// The path rules: any bytes as a project-relative path against a small real project whose links
// point out of it. A path that resolves must lie inside the project; nothing may crash.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "project/project_paths.hpp"

namespace {

namespace fs = std::filesystem;

struct Project {
    std::string root;     // as given to the rules
    std::string outside;  // a folder next to the project, with a file in it
    std::string canonical_root;

    Project() {
        std::string pattern = (fs::temp_directory_path() / "tessarel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        const fs::path base = pattern;
        root = (base / "proj").string();
        outside = (base / "outside").string();
        fs::create_directories(base / "proj" / "src" / "deep");
        fs::create_directories(base / "outside");
        std::ofstream(base / "proj" / "a.txt") << "a";
        std::ofstream(base / "proj" / "src" / "b.txt") << "b";
        std::ofstream(base / "outside" / "secret.txt") << "secret";
        fs::create_symlink("../../outside", base / "proj" / "src" / "out");
        fs::create_symlink("/", base / "proj" / "rootlink");
        fs::create_symlink("a.txt", base / "proj" / "inlink");
        fs::create_symlink("loop", base / "proj" / "loop");
        canonical_root = fs::canonical(root).string();
        base_ = base;
    }
    ~Project() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

  private:
    fs::path base_;
};

const Project& project() {
    static const Project made;
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarel::project;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& p = project();

    const auto resolved = resolve_project_file(p.root, text);
    if (resolved) {
        if (!is_within(p.canonical_root, *resolved)) __builtin_trap();  // escaped the project
    } else if (resolved.error().empty()) {
        __builtin_trap();
    }

    // The same bytes as a root and as an entry below the project.
    (void)validate_project_root(text);
    const auto relative = relative_path_of(p.root, p.root + "/" + std::string(text));
    if (!relative && relative.error().empty()) __builtin_trap();
    (void)is_within(p.canonical_root, text);
    (void)join_path(text, text);
    return 0;
}
