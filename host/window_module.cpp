#include "window_module.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace tessarel::host {
namespace {

std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Closes the descriptor on every way out; the loaded module keeps its own mapping.
struct FileCloser {
    int fd;
    ~FileCloser() { close(fd); }
};

// Kernels that make in-memory files non-executable by default need MFD_EXEC; older kernels
// do not know the flag and refuse it.
int create_memory_file() {
    const int fd = memfd_create("tessarel-window", MFD_CLOEXEC | MFD_EXEC);
    if (fd >= 0 || errno != EINVAL) return fd;
    return memfd_create("tessarel-window", MFD_CLOEXEC);
}

bool write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::expected<WindowEntry, std::string> load_window_module(std::span<const unsigned char> module,
                                                           const char* entry_name) {
    const int fd = create_memory_file();
    if (fd < 0) return std::unexpected(system_error("cannot create the window module's file"));
    const FileCloser closer{fd};
    if (!write_all(fd, module)) {
        return std::unexpected(system_error("cannot write the window module's file"));
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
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
