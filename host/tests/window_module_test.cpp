/*
 * Tests loading the window module and finding it on disk. The loading tests open the shared object
 * built with the project, whose path is given by TESSAREL_WINDOW_MODULE, and look up an entry that
 * exists and one that does not. The fixture tests build a throwaway folder tree and check which
 * candidate paths are produced, in what order, and which one find_window_module picks.
 */
#include "window_module.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace tessarel::host {
namespace {

namespace fs = std::filesystem;

TEST(WindowModule, LoadsTheBuiltModuleAndFindsItsEntry) {
    const auto entry = load_window_module(TESSAREL_WINDOW_MODULE, "tessarel_window_run");
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_NE(*entry, nullptr);
}

TEST(WindowModule, NamesAMissingEntry) {
    const auto entry = load_window_module(TESSAREL_WINDOW_MODULE, "no_such_entry");
    ASSERT_FALSE(entry.has_value());
    EXPECT_EQ(entry.error(), "the window module has no entry no_such_entry");
}

class ModuleFolders : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place, hence the mutable string; TearDown removes the whole
    // tree.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessarel-module-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "bin");
        // Mirrors the installed layout: the executable in bin and the module under
        // lib/x86_64-linux-gnu/tessarel, reached from bin through ../lib/....
        fs::create_directories(root_ / "lib/x86_64-linux-gnu/tessarel");
    }
    void TearDown() override { fs::remove_all(root_); }
    // Creates or truncates the file with the given text; the empty default is enough where only
    // existence matters.
    static void touch(const fs::path& path, const char* text = "") { std::ofstream(path) << text; }
    fs::path root_;
};

TEST_F(ModuleFolders, PrefersTheInstalledLayoutThenTheBuildTree) {
    const auto candidates =
        window_module_candidates(root_ / "bin", "../lib/x86_64-linux-gnu/tessarel", "m.so");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], root_ / "lib/x86_64-linux-gnu/tessarel/m.so");
    EXPECT_EQ(candidates[1], root_ / "bin/m.so");

    // With neither candidate present nothing is found. Once only the build-tree copy exists it is
    // chosen, and when both exist the installed path wins because it is listed first.
    EXPECT_EQ(find_window_module(candidates), std::nullopt);
    touch(root_ / "bin/m.so");
    EXPECT_EQ(find_window_module(candidates), root_ / "bin/m.so");
    touch(candidates[0]);
    EXPECT_EQ(find_window_module(candidates), candidates[0]);
}

TEST_F(ModuleFolders, AFolderOfTheModulesNameIsNoModule) {
    const auto candidates = window_module_candidates(root_ / "bin", "../lib", "m.so");
    // A directory named like the module sits at the first candidate and must not count as found.
    fs::create_directories(root_ / "lib/m.so");
    EXPECT_EQ(find_window_module(candidates), std::nullopt);
}

TEST_F(ModuleFolders, RefusesAFileThatIsNoSharedObject) {
    const fs::path bogus = root_ / "bin/bogus.so";
    // Content that is not ELF makes loading fail; only the fixed prefix of the error is checked.
    touch(bogus, "not ELF");
    const auto entry = load_window_module(bogus, "tessarel_window_run");
    ASSERT_FALSE(entry.has_value());
    EXPECT_TRUE(entry.error().starts_with("cannot load the window module: ")) << entry.error();
}

}  // namespace
}  // namespace tessarel::host
