#include "window_module.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace tessarel::host {
namespace {

std::vector<unsigned char> built_module() {
    std::ifstream file(TESSAREL_WINDOW_MODULE, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WindowModule, LoadsTheBuiltModuleFromMemoryAndFindsItsEntry) {
    const auto bytes = built_module();
    ASSERT_FALSE(bytes.empty());
    const auto entry = load_window_module(bytes, "tessarel_window_run");
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_NE(*entry, nullptr);
}

TEST(WindowModule, NamesAMissingEntry) {
    const auto entry = load_window_module(built_module(), "no_such_entry");
    ASSERT_FALSE(entry.has_value());
    EXPECT_EQ(entry.error(), "the window module has no entry no_such_entry");
}

TEST(WindowModule, RefusesBytesThatAreNoSharedObject) {
    for (const std::vector<unsigned char>& bytes :
         {std::vector<unsigned char>{}, std::vector<unsigned char>{'n', 'o', 't', ' ', 'E', 'L', 'F'}}) {
        const auto entry = load_window_module(bytes, "tessarel_window_run");
        ASSERT_FALSE(entry.has_value());
        EXPECT_TRUE(entry.error().starts_with("cannot load the window module: ")) << entry.error();
    }
}

}  // namespace
}  // namespace tessarel::host
