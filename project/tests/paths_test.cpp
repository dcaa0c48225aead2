// Root and path rules: relative paths and resolving project files inside the project only.
#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"
#include "project/project_paths.hpp"

namespace tessarel::project {
namespace {

using testing::TempProject;

// Folds both outcomes into one string so each check compares a single value: the resolved path on
// success, or the error text after "error: ".
std::string resolve(const std::string& root, const std::string& relative) {
    const auto path = resolve_project_file(root, relative);
    return path ? *path : "error: " + path.error();
}

// Each case is root, absolute entry and expected relative path. Trailing or doubled separators on
// the root are ignored, a root of "/" yields "etc/x", and the invalid byte 0xFF in a name comes
// back as the UTF-8 replacement character.
TEST(RelativePathOf, ComparesComponents) {
    const struct {
        std::string root, entry, relative;
    } cases[] = {
        {"/p", "/p/a", "a"},      {"/p/", "/p/a/b.txt", "a/b.txt"},        {"/p//", "/p/a", "a"},
        {"/", "/etc/x", "etc/x"}, {"/p", "/p/bad\xFF", "bad\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(relative_path_of(c.root, c.entry), c.relative) << c.entry;
    // "/proj-other" starts with "/proj" as text but not as a whole component, so no relative path
    // results; rfind at position 0 checks only that the error begins with the fixed text.
    EXPECT_FALSE(relative_path_of("/p", "/proj-other/a"));
    EXPECT_EQ(relative_path_of("/proj", "/proj-other/a")
                  .error()
                  .rfind("Could not compute relative path: ", 0),
              0u);
}

// Containment goes by whole components: the root itself and anything under it are inside, while a
// sibling sharing a prefix, a shorter name or the parent are outside.
TEST(IsWithin, WholeComponentsOnly) {
    EXPECT_TRUE(is_within("/a/proj", "/a/proj"));
    EXPECT_TRUE(is_within("/a/proj", "/a/proj/x"));
    EXPECT_TRUE(is_within("/", "/etc"));
    EXPECT_FALSE(is_within("/a/proj", "/a/proj-other"));
    EXPECT_FALSE(is_within("/a/proj", "/a/pro"));
    EXPECT_FALSE(is_within("/a/proj", "/a"));
}

// Layout: proj holds src/main.cpp, proj-other is a sibling sharing proj's prefix, notes.txt sits
// beside proj, and proj holds one link leading out and one staying inside.
TEST(ResolveProjectFile, StaysInsideTheProject) {
    TempProject project;
    project.write_file("proj/src/main.cpp", "");
    project.write_file("proj-other/secret.txt", "");
    project.write_file("notes.txt", "");
    project.symlink("../notes.txt", "proj/out-link");
    project.symlink("src/main.cpp", "proj/in-link");
    const std::string root = project.path("proj");
    // The empty relative path resolves to the canonical root, so the expectations use whatever
    // canonical form the temporary root has.
    const std::string canonical_root = *resolve_project_file(root, "");
    const std::string outside = "error: File preview must stay inside the project.";

    EXPECT_EQ(resolve(root, "src/main.cpp"), canonical_root + "/src/main.cpp");
    EXPECT_EQ(resolve(root + "/", "src/./main.cpp"), canonical_root + "/src/main.cpp");
    // A link is accepted when its target resolves inside the root; out-link, below, is a single
    // name too but is refused because its target is outside.
    EXPECT_EQ(resolve(root, "in-link"), canonical_root + "/src/main.cpp");
    EXPECT_EQ(resolve(root, ""), canonical_root);
    // Containment is judged after resolving: "..", a prefix-sharing sibling, an outward link and a
    // ".." that climbs past src all end outside.
    EXPECT_EQ(resolve(root, "../notes.txt"), outside);
    EXPECT_EQ(resolve(root, "../proj-other/secret.txt"), outside);
    EXPECT_EQ(resolve(root, "out-link"), outside);
    EXPECT_EQ(resolve(root, "src/../../notes.txt"), outside);
    // A missing file reports the resolution failure with the system message rather than "outside",
    // since resolving fails before any containment check.
    EXPECT_EQ(resolve(root, "../missing.txt"),
              "error: Could not resolve file: No such file or directory");
    // Absolute paths are refused outright instead of being resolved.
    EXPECT_EQ(resolve(root, "/etc/passwd"), "error: Only project-relative files can be previewed.");
    EXPECT_EQ(resolve(project.path("nowhere"), "a"),
              "error: Could not resolve project root: No such file or directory");
    // The length 29 covers "src/main.cpp" (12), the NUL (1) and "/../../notes.txt" (16), so the
    // NUL stays in the string and resolution fails instead of stopping at it.
    EXPECT_EQ(resolve(root, std::string("src/main.cpp\0/../../notes.txt", 29)),
              "error: Could not resolve file: Invalid argument");
    // A NUL inside the root fails at the root step, before the file is considered.
    EXPECT_EQ(resolve(root + std::string("\0x", 2), "src/main.cpp"),
              "error: Could not resolve project root: Invalid argument");
}

// A folder and a link to one both pass; an empty path counts as not existing, and a regular file
// is refused as not a folder.
TEST(ValidateProjectRoot, NeedsAnExistingFolder) {
    TempProject project;
    project.write_file("file.txt", "");
    project.symlink(project.root(), "link");
    EXPECT_TRUE(validate_project_root(project.root()));
    EXPECT_TRUE(validate_project_root(project.path("link")));
    EXPECT_EQ(validate_project_root("").error(), "Project folder does not exist.");
    EXPECT_EQ(validate_project_root(project.path("file.txt")).error(),
              "Project root is not a folder.");
}

}  // namespace
}  // namespace tessarel::project
