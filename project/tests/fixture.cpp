/*
 * Builds real throwaway project folders for tests and runs test steps under a lower-privileged
 * identity. TempProject owns a mkdtemp folder; its helpers resolve each relative path through
 * path(), and its destructor first restores owner access to the folders and then deletes the tree
 * depth-first. outline flattens a ProjectTree in preorder with an explicit stack.
 * as_unprivileged_user and LinkSwapper fork children that drop to the nobody ids; the first
 * returns the child's output over a pipe, the second loops until its destructor kills it.
 */
#include "fixture.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "project/project_paths.hpp"

namespace tessarel::project::testing {
namespace {

// Reads errno at the throw, so it has to come straight after the call that failed.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::system_category(), what);
}

// Errors are ignored and 0 keeps nftw walking; with FTW_DEPTH a folder's entries are removed
// before the folder itself.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

constexpr uid_t kNobody = 65534;

}  // namespace

TempProject::TempProject() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessarel-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer, so pattern then holds the real name; the folder
    // starts at mode 0700.
    if (!mkdtemp(pattern.data())) fail("mkdtemp");
    if (chmod(pattern.c_str(), 0755) != 0) fail("chmod");
    root_ = pattern;
}

TempProject::~TempProject() {
    // Folders a test made unreadable must not stop the clean-up.
    nftw(
        root_.c_str(),
        [](const char* path, const struct stat* info, int kind, struct FTW*) {
            // This pass runs before removal and adds owner rwx to each folder, keeping its other
            // bits, so the second pass can list and unlink inside it. FTW_PHYS reports links as
            // links, so neither pass follows one out of the root.
            if (kind == FTW_D || kind == FTW_DNR) chmod(path, (info->st_mode & 07777) | 0700);
            return 0;
        },
        64, FTW_PHYS);
    nftw(root_.c_str(), remove_entry, 64, FTW_DEPTH | FTW_PHYS);
}

std::string TempProject::path(std::string_view relative) const {
    // An empty relative path answers the root itself without calling join_path.
    return relative.empty() ? root_ : join_path(root_, relative);
}

void TempProject::mkdirp(std::string_view relative) const {
    std::filesystem::create_directories(path(relative));
}

void TempProject::write_file(std::string_view relative, std::string_view bytes) const {
    const std::string full = path(relative);
    // Parents are made first, so a nested path needs no separate mkdirp.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An open that failed also leaves the stream failed, so this catches both.
    if (!out) fail("write " + full);
}

std::string TempProject::read_file(std::string_view relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempProject::symlink(std::string_view target, std::string_view relative) const {
    const std::string link = path(relative);
    if (::symlink(std::string(target).c_str(), link.c_str()) != 0) fail("symlink " + link);
}

std::vector<std::string> outline(const ProjectTree& tree) {
    struct Frame {
        std::uint32_t folder;
        std::size_t next;
        std::string prefix;
    };
    std::vector<std::string> lines;
    std::vector<Frame> frames{{0, 0, ""}};
    while (!frames.empty()) {
        // frame is not used after the push at the end, since push_back may move the frames.
        Frame& frame = frames.back();
        const TreeFolder& folder = tree.folders.at(frame.folder);
        if (frame.next == folder.entries.size()) {
            frames.pop_back();
            continue;
        }
        // next advances before the child frame is pushed, so the parent resumes at its following
        // entry: a root holding a/ (with x) and b gives "a/", "a/x", "b".
        const TreeEntry& entry = folder.entries[frame.next++];
        const std::string relative = frame.prefix + std::string(folder.name_of(entry));
        std::string line = relative + (entry.is_directory() ? "/" : "");
        if (entry.is_directory()) {
            const TreeFolder& sub = tree.folders.at(entry.folder);
            if (!sub.read_error.empty()) line += " (" + sub.read_error + ")";
            if (!sub.listed) line += " (not listed)";
        }
        lines.push_back(line);
        if (entry.is_directory()) frames.push_back({entry.folder, 0, relative + "/"});
    }
    return lines;
}

std::string as_unprivileged_user(const std::function<std::string()>& step) {
    // Without root, permission bits already apply to this process.
    if (geteuid() != 0) return step();
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) fail("pipe");
    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        close(pipe_fds[0]);
        // Groups go first, then gid, then uid: once the uid is dropped the others can no longer be
        // changed. Exit code 3 marks this failure, 4 a short write.
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(3);
        }
        const std::string answer = step();
        const bool written = ::write(pipe_fds[1], answer.data(), answer.size()) ==
                             static_cast<ssize_t>(answer.size());
        // _exit skips the atexit handlers and static destructors of the copied parent state.
        _exit(written ? 0 : 4);
    }
    // The parent closes its write end so read sees end-of-file once the child exits.
    close(pipe_fds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    // Waiting only after draining the pipe keeps a child whose answer exceeds the pipe buffer from
    // blocking forever.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the unprivileged child failed, status " + std::to_string(status));
    }
    return answer;
}

LinkSwapper::LinkSwapper(const std::string& root) {
    const std::string d = root + "/d";
    const std::string swap = root + "/swap";
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(3);
        }
        // Errors are ignored; the loop only ends through the destructor's SIGKILL.
        for (;;) syscall(SYS_renameat2, AT_FDCWD, d.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
    }
}

LinkSwapper::~LinkSwapper() {
    kill(pid_, SIGKILL);
    // Reaping the killed child leaves no zombie behind.
    waitpid(pid_, nullptr, 0);
}

}  // namespace tessarel::project::testing
