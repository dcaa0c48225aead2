// Where the folder picker opens, against real folders.
#include "project/picker_start.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace tessarel::project {
namespace {

TEST(PickerStart, OpensBesideTheLastProjectOrTheNearestFolderLeft) {
    testing::TempProject temp;
    temp.mkdirp("work/proj");
    temp.mkdirp("work/gone-parent-kept");
    temp.write_file("work/file", "not a folder\n");
    const std::string home = "/home/someone";
    const auto start = [&](const std::string& last) { return picker_start_folder(last, home); };

    EXPECT_EQ(start(temp.path("work/proj")), temp.path("work"));
    EXPECT_EQ(start(temp.path("work/proj/")), temp.path("work")) << "a trailing separator";
    EXPECT_EQ(start(temp.path("work/./proj/../proj")), temp.path("work"));
    // The project itself was removed: its folder is still where it was.
    EXPECT_EQ(start(temp.path("work/removed")), temp.path("work"));
    // Its parent is gone too, or is a file now: the nearest folder above that is left.
    EXPECT_EQ(start(temp.path("work/gone/deeper/proj")), temp.path("work"));
    EXPECT_EQ(start(temp.path("work/file/proj")), temp.path("work"));
    // A project directly in the root opens the root; nothing left but the root opens home.
    EXPECT_EQ(start("/proj"), "/");
    EXPECT_EQ(start("/tessarel-none-such/a/proj"), home);
    // No last project, or one that is not an absolute path.
    for (const char* last : {"", "/", "relative/proj", "proj", "./proj"}) {
        EXPECT_EQ(start(last), home) << '"' << last << '"';
    }
}

}  // namespace
}  // namespace tessarel::project
