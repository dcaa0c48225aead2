// The preview reader on real files: thresholds, separators, versions and refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "fixture.hpp"
#include "project/file_preview.hpp"

namespace tessarel::project {
namespace {

using testing::TempProject;

// Returns the error, or the fixed text "a preview" on success, so refusals and successes compare
// as one string.
std::string error_of(const std::string& root, const std::string& relative) {
    const auto preview = build_file_preview(root, relative);
    return preview ? "a preview" : preview.error();
}

// Sets both access and modification time to the given instant; flag 0 follows links. The ASSERT
// returns only from this helper, not from the calling test.
void set_mtime(const std::string& path, std::time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// For an empty file the separator falls back to "\n", and the version starts "0:" because its
// first field is the size.
TEST(FilePreview, EmptyFile) {
    TempProject project;
    project.write_file("empty.txt", "");
    const auto preview = build_file_preview(project.root(), "empty.txt");
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ(preview->content, "");
    EXPECT_EQ(preview->byte_length, 0u);
    EXPECT_FALSE(preview->is_truncated);
    EXPECT_EQ(preview->line_separator, "\n");
    EXPECT_TRUE(preview->can_edit);
    EXPECT_TRUE(preview->version.starts_with("0:"));
}

// The cases straddle kPreviewCap. At exactly the cap the file is whole and editable; one byte more
// is truncated and read-only. byte_length always reports the full size, while content never
// exceeds kPreviewCap bytes.
TEST(FilePreview, CapsTheTextAtThePreviewLimit) {
    TempProject project;
    const struct {
        std::size_t size;
        bool truncated;
    } cases[] = {{kPreviewCap, false}, {kPreviewCap + 1, true}, {10 * 1024 * 1024, true}};
    for (const auto& c : cases) {
        project.write_file("big.txt", std::string(c.size, 'x'));
        const auto preview = build_file_preview(project.root(), "big.txt");
        ASSERT_TRUE(preview) << preview.error();
        EXPECT_EQ(preview->byte_length, c.size);
        EXPECT_EQ(preview->is_truncated, c.truncated);
        EXPECT_EQ(preview->can_edit, !c.truncated);
        EXPECT_EQ(preview->content.size(), std::min(c.size, kPreviewCap));
    }
}

// kPreviewCap - 1 'a's followed by a two-byte UTF-8 sequence put the cap between that sequence's
// bytes. The lone first byte becomes the replacement character, and the truncation makes the file
// read-only.
TEST(FilePreview, ACutMultiByteCharacterAtTheCapBecomesAReplacement) {
    TempProject project;
    project.write_file("cut.txt", std::string(kPreviewCap - 1, 'a') + "\xC3\xA4" + "tail");
    const auto preview = build_file_preview(project.root(), "cut.txt");
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_TRUE(preview->content.ends_with("a\xEF\xBF\xBD"));
    EXPECT_FALSE(preview->can_edit);
}

// The binary check covers kPreviewCap + 1 bytes, one more than the text cap. A NUL at index
// kPreviewCap (early.bin) is caught; one at index kPreviewCap + 1 (late.txt) is not.
TEST(FilePreview, ZeroBytesOnlyCountWithinTheFirstBytesRead) {
    TempProject project;
    project.write_file("early.bin", std::string(kPreviewCap, 'a') + std::string(1, '\0'));
    project.write_file("late.txt", std::string(kPreviewCap + 1, 'a') + std::string(1, '\0'));
    EXPECT_EQ(error_of(project.root(), "early.bin"), "Binary files cannot be previewed.");
    EXPECT_EQ(error_of(project.root(), "late.txt"), "a preview");
}

// Each byte that is invalid as UTF-8 (0xE9, 0xEF) becomes the replacement character, and a file
// that needed replacing cannot be edited. latin1.txt reports "\r\n" and utf8.txt a lone "\r" as
// its separator.
TEST(FilePreview, TextsDecodeAsUtf8WithReplacement) {
    TempProject project;
    project.write_file("latin1.txt", "caf\xE9\r\nna\xEFve\n");
    project.write_file("utf8.txt", "caf\xC3\xA9\rna\xC3\xAFve\r");
    const auto latin1 = build_file_preview(project.root(), "latin1.txt");
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1->content, "caf\xEF\xBF\xBD\r\nna\xEF\xBF\xBDve\n");
    EXPECT_EQ(latin1->line_separator, "\r\n");
    EXPECT_FALSE(latin1->can_edit);
    const auto utf8 = build_file_preview(project.root(), "utf8.txt");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->line_separator, "\r");
    EXPECT_TRUE(utf8->can_edit);
    EXPECT_EQ(utf8->relative_path, "utf8.txt");
}

// Returns the change time as decimal nanoseconds, the form of the version's third field; "no
// metadata" on failure makes the comparison fail instead of aborting.
std::string change_time_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "no metadata";
    return std::to_string(static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL +
                          info.st_ctim.tv_nsec);
}

// The version reads size:mtime_ns:ctime_ns. For example, 5 bytes at 1700000000 s plus 123456789 ns
// gives "5:1700000000123456789:…", and 0 s plus 7 ns gives "7" without padding. An mtime of -1 s
// is refused.
TEST(FilePreview, VersionIsSizeModificationTimeAndChangeTime) {
    TempProject project;
    project.write_file("v.txt", "12345");
    const std::string path = project.path("v.txt");
    set_mtime(path, 1700000000, 123456789);
    const std::string first = build_file_preview(project.root(), "v.txt")->version;
    EXPECT_EQ(first, "5:1700000000123456789:" + change_time_of(path));
    EXPECT_EQ(build_file_preview(project.root(), "v.txt")->version, first);
    set_mtime(path, 0, 7);
    EXPECT_EQ(build_file_preview(project.root(), "v.txt")->version, "5:7:" + change_time_of(path));
    set_mtime(path, -1, 0);
    EXPECT_EQ(error_of(project.root(), "v.txt"), "File modified time is before the Unix epoch.");
}

// cp -p, rsync -t and touch -r put the size and the modification time back; the token still moves.
TEST(FilePreview, VersionMovesWhenSizeAndModificationTimeArePutBack) {
    // After the probe loop, the rewrite gets a later change time. Same-length text and the same
    // mtime are then put back, so only the third field tells the two versions apart.
    TempProject project;
    project.write_file("v.txt", "first");
    set_mtime(project.path("v.txt"), 1700000000, 5);
    const std::string before = build_file_preview(project.root(), "v.txt")->version;
    // The change time has a clock tick's resolution: wait until it has moved on.
    for (const std::string start = change_time_of(project.path("v.txt"));;) {
        project.write_file("probe", "x");
        if (change_time_of(project.path("probe")) != start) break;
    }
    project.write_file("v.txt", "other");
    set_mtime(project.path("v.txt"), 1700000000, 5);
    const std::string after = build_file_preview(project.root(), "v.txt")->version;
    // 1700000000 s and 5 ns give 1700000000000000005 ns.
    EXPECT_TRUE(after.starts_with("5:1700000000000000005:")) << after;
    EXPECT_NE(after, before);
}

// The empty relative path names the root folder and is refused like any folder; a FIFO is refused
// too. A missing name fails earlier, at resolution.
TEST(FilePreview, RefusesWhatIsNotAFile) {
    TempProject project;
    project.mkdirp("folder");
    ASSERT_EQ(mkfifo(project.path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(error_of(project.root(), ""), "Only files can be previewed.");
    EXPECT_EQ(error_of(project.root(), "folder"), "Only files can be previewed.");
    EXPECT_EQ(error_of(project.root(), "pipe"), "Only files can be previewed.");
    EXPECT_EQ(error_of(project.root(), "missing.txt"),
              "Could not resolve file: No such file or directory");
}

// Mode 0 removes every permission. The preview runs unprivileged because a privileged process is
// not stopped by mode bits.
TEST(FilePreview, AnUnreadableFileCannotBeOpened) {
    TempProject project;
    project.write_file("locked.txt", "secret");
    ASSERT_EQ(chmod(project.path("locked.txt").c_str(), 0), 0);
    EXPECT_EQ(testing::as_unprivileged_user([&] { return error_of(project.root(), "locked.txt"); }),
              "Could not open file: Permission denied");
}

}  // namespace
}  // namespace tessarel::project
