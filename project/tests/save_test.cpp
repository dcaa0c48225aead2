// Saving edited text: the checks in order, the version protocol and a save that cannot tear.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "fixture.hpp"
#include "project/file_save.hpp"

namespace tessarel::project {
namespace {

using testing::TempProject;

// Returns the version token of a fresh preview, or "no version: " followed by the preview's error,
// so a failed preview shows its reason inside the comparison that uses it.
std::string version_of(const TempProject& project, const std::string& relative) {
    const auto preview = build_file_preview(project.root(), relative);
    return preview ? preview->version : "no version: " + preview.error();
}

// Turns a save outcome into one string, "saved" on success or the exact error text, so each
// refusal can be checked word for word with EXPECT_EQ.
std::string save_error(const TempProject& project, const std::string& relative,
                       const std::string& content, const std::string& version) {
    const auto saved = save_file_text(project.root(), relative, content, version);
    return saved ? "saved" : saved.error();
}

// Names directly inside the folder, sorted so the result does not depend on listing order;
// comparing it with the saved file's name alone shows that no temporary file was left beside it.
std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// CRLF content is written byte for byte, and the answer describes the new file: 11 bytes ("new" 3
// + CRLF 2 + "text" 4 + CRLF 2), "\r\n" as the separator, and the same version a fresh preview
// gives.
TEST(SaveFileText, WritesTheBytesAndAnswersTheFileAsItNowIs) {
    TempProject project;
    project.write_file("a.txt", "old\n");
    const auto saved =
        save_file_text(project.root(), "a.txt", "new\r\ntext\r\n", version_of(project, "a.txt"));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(project.read_file("a.txt"), "new\r\ntext\r\n");
    EXPECT_EQ(saved->content, "new\r\ntext\r\n");
    EXPECT_EQ(saved->line_separator, "\r\n");
    EXPECT_EQ(saved->byte_length, 11u);
    EXPECT_EQ(saved->version, version_of(project, "a.txt"));
    // The answer's version is the one the next save presents.
    const auto again = save_file_text(project.root(), "a.txt", "", saved->version);
    ASSERT_TRUE(again) << again.error();
    // Saving empty text is allowed and reports zero bytes.
    EXPECT_EQ(again->byte_length, 0u);
    EXPECT_EQ(project.read_file("a.txt"), "");
    // Two saves in a row still leave nothing but a.txt in the folder.
    EXPECT_EQ(folder_names(project.root()), std::vector<std::string>{"a.txt"});
}

TEST(SaveFileText, SizeLimitCountsUtf8Bytes) {
    TempProject project;
    project.write_file("a.txt", "x");
    const std::string limit = "Edited files must stay under the preview size limit.";
    EXPECT_EQ(
        save_error(project, "a.txt", std::string(kPreviewCap, 'y'), version_of(project, "a.txt")),
        "saved");
    // The version "any" is never checked here: the size refusal comes first, so a stale or made-up
    // token cannot hide it.
    EXPECT_EQ(save_error(project, "a.txt", std::string(kPreviewCap + 1, 'y'), "any"), limit);
    std::string two_byte_characters;
    // Each pair of bytes is one character, so this text is 262146 bytes; it is refused with the
    // same message, as the limit counts bytes.
    for (int i = 0; i < 131073; ++i) two_byte_characters += "\xC3\xA4";
    EXPECT_EQ(save_error(project, "a.txt", two_byte_characters, "any"), limit);
    // The size check comes before anything else, even a missing file.
    EXPECT_EQ(save_error(project, "missing.txt", std::string(kPreviewCap + 1, 'y'), "any"), limit);
}

TEST(SaveFileText, RefusesWhenTheFileChangedSinceItWasRead) {
    TempProject project;
    project.write_file("a.txt", "first");
    const std::string read_version = version_of(project, "a.txt");
    // This write stands for another program changing the file after read_version was taken.
    project.write_file("a.txt", "changed elsewhere");
    EXPECT_EQ(save_error(project, "a.txt", "mine", read_version),
              "File changed on disk. Reload before saving.");
    // The refused save leaves the other writer's text in place.
    EXPECT_EQ(project.read_file("a.txt"), "changed elsewhere");

    // The next three cases check the file on disk before the version: even with a stale token, an
    // oversized file gets the editable-text refusal, not the conflict message.
    project.write_file("a.txt", std::string(kPreviewCap + 1, 'g'));
    EXPECT_EQ(save_error(project, "a.txt", "mine", read_version),
              "Only editable UTF-8 text files can be saved.");
    // A file that is not valid UTF-8 is refused even when its current version is presented.
    project.write_file("a.txt", "caf\xE9");
    EXPECT_EQ(save_error(project, "a.txt", "mine", version_of(project, "a.txt")),
              "Only editable UTF-8 text files can be saved.");
    // A NUL byte makes the file binary, and the binary message wins over the stale token.
    project.write_file("a.txt", std::string("bin\0ary", 7));
    EXPECT_EQ(save_error(project, "a.txt", "mine", read_version),
              "Binary files cannot be previewed.");
}

// A token of the older form (size and modification time only) never matches: the save is
// refused as a conflict, so the page reloads and carries on with a token of today's form.
TEST(SaveFileText, ATokenOfTheOlderFormIsRefusedAsAConflict) {
    TempProject project;
    project.write_file("a.txt", "text");
    const std::string version = version_of(project, "a.txt");
    // Drops the last colon-separated part of today's token; the assert below checks that what
    // remains has exactly one colon.
    const std::string older_form = version.substr(0, version.rfind(':'));
    ASSERT_EQ(std::count(older_form.begin(), older_form.end(), ':'), 1);
    EXPECT_EQ(save_error(project, "a.txt", "mine", older_form),
              "File changed on disk. Reload before saving.");
    EXPECT_EQ(project.read_file("a.txt"), "text");
    // The current token still saves, so the refused save changed nothing the version covers.
    EXPECT_EQ(save_error(project, "a.txt", "mine", version), "saved");
}

TEST(SaveFileText, ADeletedFileIsNotCreatedAgain) {
    TempProject project;
    project.write_file("a.txt", "text");
    const std::string read_version = version_of(project, "a.txt");
    // The file is removed after its version was read, so the save must resolve a path that no
    // longer exists.
    std::filesystem::remove(project.path("a.txt"));
    EXPECT_EQ(save_error(project, "a.txt", "mine", read_version),
              "Could not resolve file: No such file or directory");
    // A save never creates the file again.
    EXPECT_FALSE(std::filesystem::exists(project.path("a.txt")));
}

TEST(SaveFileText, RefusesPathsOutsideTheProjectBeforeWriting) {
    TempProject project;
    project.write_file("proj/in.txt", "");
    project.write_file("outside.txt", "keep");
    project.symlink("../outside.txt", "proj/link.txt");
    // The version presented is the outside file's real one, so only the check on the resolved path
    // can refuse this save.
    const auto saved = save_file_text(project.path("proj"), "link.txt", "gone",
                                      version_of(project, "outside.txt"));
    EXPECT_EQ(saved.error(), "File preview must stay inside the project.");
    EXPECT_EQ(project.read_file("outside.txt"), "keep");
}

// Writing through a link reaches the target and leaves the link a link, not a regular file in its
// place.
TEST(SaveFileText, ThroughALinkWritesTheTargetAndKeepsTheLink) {
    TempProject project;
    project.write_file("real.txt", "before");
    project.symlink("real.txt", "link.txt");
    const auto saved =
        save_file_text(project.root(), "link.txt", "after", version_of(project, "link.txt"));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->relative_path, "link.txt");
    EXPECT_TRUE(std::filesystem::is_symlink(project.path("link.txt")));
    EXPECT_EQ(project.read_file("real.txt"), "after");
}

TEST(SaveFileText, KeepsThePermissionBits) {
    TempProject project;
    project.write_file("run.sh", "#!/bin/sh\n");
    // 0751 sets owner, group and other bits to different values, so a save that dropped or reset
    // any of them would show.
    ASSERT_EQ(chmod(project.path("run.sh").c_str(), 0751), 0);
    ASSERT_TRUE(save_file_text(project.root(), "run.sh", "#!/bin/sh\nexit 0\n",
                               version_of(project, "run.sh")));
    struct stat info {};
    ASSERT_EQ(stat(project.path("run.sh").c_str(), &info), 0);
    // Masking with 07777 also takes in the setuid, setgid and sticky bits, which must stay clear.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
}

TEST(SaveFileText, AReadOnlyFileStaysRefused) {
    TempProject project;
    project.write_file("ro.txt", "keep");
    ASSERT_EQ(chmod(project.path("ro.txt").c_str(), 0444), 0);
    const std::string version = version_of(project, "ro.txt");
    // Run as an unprivileged user, because a privileged process is not stopped by the mode bits.
    EXPECT_EQ(
        testing::as_unprivileged_user([&] { return save_error(project, "ro.txt", "x", version); }),
        "Could not save file: Permission denied");
    EXPECT_EQ(project.read_file("ro.txt"), "keep");
}

// A write that fails part-way (here: the file size limit stops it after 10 bytes) leaves the old
// text whole and no temporary file behind.
TEST(SaveFileText, AFailedWriteLeavesTheOldFileWhole) {
    TempProject project;
    project.write_file("a.txt", "the old text\n");
    const std::string version = version_of(project, "a.txt");
    // Fork so the file size limit applies only to the child and not to the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit fails with EFBIG ("File too large") instead
        // of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 10 bytes: the old text fits under them, the new one does not.
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto saved =
            save_file_text(project.root(), "a.txt", "a much longer new text\n", version);
        // _exit skips the child's copy of the test framework's exit work; exit status 0 means the
        // save failed with exactly this message.
        _exit(!saved && saved.error() == "Could not save file: File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // In the parent, the old text is still whole and, below, no temporary file is left in the
    // folder.
    EXPECT_EQ(project.read_file("a.txt"), "the old text\n");
    EXPECT_EQ(folder_names(project.root()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace tessarel::project
