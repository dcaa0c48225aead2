/*
 * Checks where choose_data_folders puts the web view's data and cache. With a data folder given
 * they go under it. By default they go in the user's data and cache folders, named by the
 * application identifier. For automation without a data folder they go in a fresh temporary folder
 * for each call, which the test removes itself.
 */
#include "gtk/data_folders.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace tessarel::host::gtk {
namespace {

// Automation with no data folder, the one case that takes the temporary folder.
Options automation_only() {
    Options options;
    options.automation = true;
    return options;
}

TEST(DataFolders, DataDirOptionHoldsBothDataAndCache) {
    // A given data folder wins even with automation on, so no temporary folder is made.
    const auto folders = choose_data_folders({.data_dir = "/tmp/e2e-run", .automation = true});
    ASSERT_TRUE(folders.has_value()) << folders.error();
    EXPECT_EQ(folders->data, "/tmp/e2e-run/data");
    EXPECT_EQ(folders->cache, "/tmp/e2e-run/cache");
    EXPECT_TRUE(folders->temporary.empty());
}

TEST(DataFolders, UserFoldersAreNamedByTheIdentifier) {
    const auto folders = choose_data_folders({});
    ASSERT_TRUE(folders.has_value()) << folders.error();
    EXPECT_EQ(folders->data, std::filesystem::path(g_get_user_data_dir()) / "com.tessarel.desktop");
    EXPECT_EQ(folders->cache,
              std::filesystem::path(g_get_user_cache_dir()) / "com.tessarel.desktop");
    EXPECT_TRUE(folders->temporary.empty());
}

TEST(DataFolders, AutomationWithoutDataDirNeverUsesTheUsersFolders) {
    const auto folders = choose_data_folders(automation_only());
    ASSERT_TRUE(folders.has_value()) << folders.error();
    const auto& temporary = folders->temporary;
    ASSERT_FALSE(temporary.empty());
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
    EXPECT_EQ(folders->data.parent_path(), temporary);
    EXPECT_EQ(folders->cache.parent_path(), temporary);
    // Comparing with the default choice shows that automation stays out of the user's data folder.
    EXPECT_NE(folders->data, choose_data_folders({})->data);
    const auto again = choose_data_folders(automation_only());  // a fresh folder each run
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_NE(again->temporary, temporary);
    // Both folders exist on disk, as checked above, so the test removes them itself.
    std::filesystem::remove_all(again->temporary);
    std::filesystem::remove_all(temporary);
}

}  // namespace
}  // namespace tessarel::host::gtk
