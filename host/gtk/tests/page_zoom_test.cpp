/*
 * Tests the zoom steps against the level table, including values between levels, outside the
 * range, and NaN. It also tests the level file in a fresh temporary folder for each test: a round
 * trip, rejected contents, and a path that is a folder.
 */
#include "gtk/page_zoom.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace tessarel::host::gtk {
namespace {

TEST(PageZoom, StepsThroughTheLevelsAndStaysAtTheEnds) {
    struct Case {
        double from;
        ZoomStep step;
        double to;
    };
    // 1.2 lies between 1.1 and 1.25, so in and out each reach the nearer neighbour in that
    // direction. 9.0 and 0.1 lie outside the table and land on its ends.
    for (const auto& [from, step, to] : {
             Case{1.0, ZoomStep::in, 1.1},     Case{1.0, ZoomStep::out, 0.9},
             Case{1.1, ZoomStep::out, 1.0},    Case{1.2, ZoomStep::in, 1.25},
             Case{1.2, ZoomStep::out, 1.1},    Case{3.0, ZoomStep::in, 3.0},
             Case{0.5, ZoomStep::out, 0.5},    Case{2.5, ZoomStep::reset, 1.0},
             Case{9.0, ZoomStep::out, 3.0},    Case{0.1, ZoomStep::in, 0.5},
             Case{std::nan(""), ZoomStep::in, 1.0},
         }) {
        EXPECT_DOUBLE_EQ(next_zoom(from, step), to) << from << " step " << static_cast<int>(step);
    }
}

class PageZoomFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The X's are replaced to make a unique folder in the system temporary folder. The
        // assertion fails the test when none can be made.
        g_autofree gchar* made = g_dir_make_tmp("tessarel-zoom-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes the text exactly as given, with no newline added.
    void put(const std::string& text) const { std::ofstream(dir / "page-zoom") << text; }
    std::filesystem::path dir;
};

TEST_F(PageZoomFile, KeepsTheLevelAcrossAWriteAndARead) {
    // The data subfolder does not exist yet, so the write below also checks that parent folders
    // are created.
    const auto file = dir / "data" / "page-zoom";
    EXPECT_DOUBLE_EQ(read_zoom(file), 1.0);  // nothing kept yet
    ASSERT_TRUE(write_zoom(file, 1.25));      // makes the folder it needs
    EXPECT_DOUBLE_EQ(read_zoom(file), 1.25);
    ASSERT_TRUE(write_zoom(file, 0.67));
    EXPECT_DOUBLE_EQ(read_zoom(file), 0.67);
}

TEST_F(PageZoomFile, AnythingButALevelInRangeReadsAsActualSize) {
    // "1e308" and "12" parse but lie above 3, "0" and "-1" lie below 0.5, and " 1.5" fails because
    // leading spaces are not trimmed.
    for (const std::string text : {"", "abc", "1.5x", "-1", "0", "12", "nan", "inf", "1e308", " 1.5"}) {
        put(text);
        EXPECT_DOUBLE_EQ(read_zoom(dir / "page-zoom"), 1.0) << '"' << text << '"';
    }
    put("1.75\n");
    EXPECT_DOUBLE_EQ(read_zoom(dir / "page-zoom"), 1.75);
}

TEST_F(PageZoomFile, AFileThatCannotBeWrittenIsReportedAndChangesNothing) {
    // With a folder at the path, the write fails and reading the folder fails too, so the read
    // gives 1.
    std::filesystem::create_directory(dir / "page-zoom");  // a folder where the file should be
    EXPECT_FALSE(write_zoom(dir / "page-zoom", 1.5));
    EXPECT_DOUBLE_EQ(read_zoom(dir / "page-zoom"), 1.0);
}

}  // namespace
}  // namespace tessarel::host::gtk
