// A save keeps what the file was: replaced where that is invisible (owner, group, mode and
// extended attributes carried over), written in place where a replacement would change the file,
// on real files, as root and as an unprivileged user, on the temporary folder's file system and
// on a second one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "project/file_save.hpp"

namespace tessarel::project {
namespace {

using testing::TempProject;

constexpr uid_t kNobody = 65534;

struct stat metadata_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::string version_of(const std::string& root, const std::string& relative) {
    const auto preview = build_file_preview(root, relative);
    return preview ? preview->version : "no version: " + preview.error();
}

std::string save(const std::string& root, const std::string& relative, const std::string& text) {
    const auto saved = save_file_text(root, relative, text, version_of(root, relative));
    return saved ? "saved" : saved.error();
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An access ACL granting nobody read and write, in the kernel's extended attribute form.
std::string acl_with_nobody() {
    std::string value;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) value += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);  // version
    const struct {
        std::uint16_t tag, perm;
        std::uint32_t id;
    } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, kNobody}, {0x04, 4, 0xFFFFFFFF},
                   {0x10, 6, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return value;
}

std::string attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("none: ") + std::strerror(errno)
                 : std::string(value, static_cast<std::size_t>(n));
}

// False where the file system keeps no such attributes (user attributes on a memory file
// system before Linux 6.6).
bool set_attribute(const std::string& path, const char* name, const std::string& value) {
    if (setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return true;
    EXPECT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << name << ": " << std::strerror(errno);
    return false;
}

void write_text(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

bool is_root() {
    return geteuid() == 0;
}

// A project on a second file system (/dev/shm, a memory file system) when there is one.
struct ShmProject {
    std::string root;
    ShmProject() {
        char pattern[] = "/dev/shm/tessarel-test-XXXXXX";
        if (mkdtemp(pattern)) root = pattern;
        if (!root.empty()) chmod(root.c_str(), 0755);
    }
    ~ShmProject() {
        if (!root.empty()) std::filesystem::remove_all(root);
    }
};

// Where replacing is safe, the saved file is a new file that carries everything over.
TEST(SaveKeepsTheFile, ReplacesAndCarriesOwnerGroupModeAndAttributes) {
    ShmProject shm;
    TempProject tmp;
    std::vector<std::string> roots = {tmp.root()};
    if (!shm.root.empty()) roots.push_back(shm.root);  // a second file system
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        const std::string path = root + "/a.txt";
        write_text(path, "old\n");
        const bool user_attributes = set_attribute(path, "user.origin", "kept");
        const bool acls = set_attribute(path, "system.posix_acl_access", acl_with_nobody());
        if (is_root()) {
            ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);  // after the ACL: the group bits are its mask
        const struct stat before = metadata_of(path);
        const std::string acl = attribute(path, "system.posix_acl_access");

        EXPECT_EQ(save(root, "a.txt", "new\n"), "saved");
        const struct stat after = metadata_of(path);
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (user_attributes) {
            EXPECT_EQ(attribute(path, "user.origin"), "kept");
        }
        if (acls) {
            EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl);
            EXPECT_EQ(acl.size(), acl_with_nobody().size());
        }
        EXPECT_EQ(names_in(root), std::vector<std::string>{"a.txt"});
    }
}

// The cases where a replacement would change what the file is: the same file is written.
TEST(SaveKeepsTheFile, WritesInPlaceWhereReplacingWouldChangeTheFile) {
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t file_owner;  // as root: the owner; nobody saves
        mode_t file_mode;
        bool hard_link;
    };
    const Case cases[] = {
        {"folder not writable, file writable", 0555, kNobody, 0644, false},
        {"sticky folder, another user's file", 01777, 0, 0666, false},
        {"owner cannot be kept", 0777, 0, 0666, false},
        {"two hard links", 0777, kNobody, 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!is_root() && c.file_owner != geteuid()) continue;
        TempProject project;
        project.write_file("dir/a.txt", "the old text, longer than the new\n");
        const std::string path = project.path("dir/a.txt");
        if (c.hard_link) {
            ASSERT_EQ(link(path.c_str(), project.path("dir/b.txt").c_str()), 0);
        }
        if (is_root()) {
            ASSERT_EQ(chown(path.c_str(), c.file_owner, c.file_owner), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
        ASSERT_EQ(chmod(project.path("dir").c_str(), c.folder_mode), 0);
        const struct stat before = metadata_of(path);
        const std::string version = version_of(project.root(), "dir/a.txt");

        EXPECT_EQ(testing::as_unprivileged_user([&] {
                      const auto saved = save_file_text(project.root(), "dir/a.txt", "new\n", version);
                      return saved ? saved->content : saved.error();
                  }),
                  "new\n");
        const struct stat after = metadata_of(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(project.read_file("dir/a.txt"), "new\n");
        if (c.hard_link) {
            EXPECT_EQ(project.read_file("dir/b.txt"), "new\n");
        }
        chmod(project.path("dir").c_str(), 0755);
        EXPECT_EQ(names_in(project.path("dir")).size(), c.hard_link ? 2u : 1u);
    }
}

TEST(SaveKeepsTheFile, ABindMountedFileIsWrittenInPlace) {
    TempProject project;
    project.write_file("a.txt", "inside\n");
    project.write_file("source.txt", "mounted\n");
    if (mount(project.path("source.txt").c_str(), project.path("a.txt").c_str(), nullptr, MS_BIND,
              nullptr) != 0) {
        GTEST_SKIP() << "bind mounts need root: " << std::strerror(errno);
    }
    const std::string result = save(project.root(), "a.txt", "saved\n");
    EXPECT_EQ(project.read_file("a.txt"), "saved\n");
    umount(project.path("a.txt").c_str());
    EXPECT_EQ(result, "saved");
    EXPECT_EQ(project.read_file("source.txt"), "saved\n");
    EXPECT_EQ(project.read_file("a.txt"), "inside\n");
    EXPECT_EQ(names_in(project.root()), (std::vector<std::string>{"a.txt", "source.txt"}));
}

// A save as another user must not take the file over, nor lose what a root save would keep.
TEST(SaveKeepsTheFile, AnUnprivilegedSaveOfItsOwnFileReplacesIt) {
    TempProject project;
    project.write_file("dir/a.txt", "old\n");
    const std::string path = project.path("dir/a.txt");
    if (is_root()) {
        ASSERT_EQ(chown(project.path("dir").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    const bool user_attributes = set_attribute(path, "user.note", "x");
    const struct stat before = metadata_of(path);
    const std::string version = version_of(project.root(), "dir/a.txt");
    EXPECT_EQ(testing::as_unprivileged_user([&] {
                  const auto saved = save_file_text(project.root(), "dir/a.txt", "new\n", version);
                  return saved ? std::string("saved") : saved.error();
              }),
              "saved");
    const struct stat after = metadata_of(path);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (user_attributes) {
        EXPECT_EQ(attribute(path, "user.note"), "x");
    }
    EXPECT_EQ(names_in(project.path("dir")), std::vector<std::string>{"a.txt"});
}

// A file the user may not write stays refused even where the folder would let a new file be
// renamed over it.
TEST(SaveKeepsTheFile, AReadOnlyFileInAWritableFolderStaysRefused) {
    TempProject project;
    project.write_file("dir/ro.txt", "keep");
    const std::string path = project.path("dir/ro.txt");
    if (is_root()) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(project.path("dir").c_str(), 0777), 0);
    const std::string version = version_of(project.root(), "dir/ro.txt");
    EXPECT_EQ(testing::as_unprivileged_user([&] {
                  const auto saved = save_file_text(project.root(), "dir/ro.txt", "x", version);
                  return saved ? std::string("saved") : saved.error();
              }),
              "Could not save file: Permission denied");
    EXPECT_EQ(project.read_file("dir/ro.txt"), "keep");
    EXPECT_EQ(names_in(project.path("dir")), std::vector<std::string>{"ro.txt"});
}

// A full disk fails the save before the old text changes, by replacement and in place.
TEST(SaveKeepsTheFile, AFullDiskLeavesTheFileAsItWas) {
    TempProject project;
    project.mkdirp("disk");
    const std::string disk = project.path("disk");
    if (mount("tessarel-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a small file system needs root: " << std::strerror(errno);
    }
    const std::string old_text(4000, 'o');
    project.write_file("disk/a.txt", old_text);
    project.write_file("disk/linked.txt", old_text);
    link((disk + "/linked.txt").c_str(), (disk + "/twin.txt").c_str());
    project.write_file("disk/filler", std::string(56 * 1024, 'f'));
    const std::string bigger(20000, 'n');
    const std::string replaced = save(disk, "a.txt", bigger);
    const std::string in_place = save(disk, "linked.txt", bigger);
    const std::string a = project.read_file("disk/a.txt");
    const std::string linked = project.read_file("disk/linked.txt");
    const auto names = names_in(disk);
    umount(disk.c_str());
    EXPECT_EQ(replaced, "Could not save file: No space left on device");
    EXPECT_EQ(in_place, "Could not save file: No space left on device");
    EXPECT_EQ(a, old_text);
    EXPECT_EQ(linked, old_text);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "filler", "linked.txt", "twin.txt"}));
}

TEST(SaveKeepsTheFile, AFileReplacedByAFolderBetweenReadAndSaveIsNotTouched) {
    TempProject project;
    project.write_file("a.txt", "text");
    const std::string version = version_of(project.root(), "a.txt");
    std::filesystem::remove(project.path("a.txt"));
    project.write_file("a.txt/inside.txt", "inner");
    const auto saved = save_file_text(project.root(), "a.txt", "mine", version);
    EXPECT_EQ(saved ? "saved" : saved.error(), "Only files can be previewed.");
    EXPECT_EQ(names_in(project.path("a.txt")), std::vector<std::string>{"inside.txt"});
}

// A save that was killed after linking its finished file in leaves a temporary that nothing
// holds; the next save in that folder removes it. A temporary that a live save holds stays.
TEST(SaveKeepsTheFile, SweepsTheTemporariesOfSavesThatDied) {
    TempProject project;
    project.write_file("a.txt", "old");
    project.write_file(".tessarel-save-0123456789abcdef", "dead");
    project.write_file(".tessarel-save-fedcba9876543210", "alive");
    const int held = open(project.path(".tessarel-save-fedcba9876543210").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(save(project.root(), "a.txt", "new"), "saved");
    close(held);
    EXPECT_EQ(names_in(project.root()),
              (std::vector<std::string>{".tessarel-save-fedcba9876543210", "a.txt"}));
}

}  // namespace
}  // namespace tessarel::project
