#include "bridge/answer_store.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

TEST(AnswerStore, HandsEachAnswerOverOnceUnderItsOwnUnguessablePath) {
    AnswerStore store;
    const auto first = store.put("[1]");
    const auto second = store.put("[2]");
    for (const auto& path : {first, second}) {
        EXPECT_TRUE(path.starts_with(answer_path_prefix)) << path;
        EXPECT_EQ(path.size(), answer_path_prefix.size() + 32) << path;
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(store.take(second), "[2]");
    EXPECT_EQ(store.take(second), std::nullopt);
    EXPECT_EQ(store.take(first), "[1]");
    EXPECT_EQ(store.size(), 0u);
}

TEST(AnswerStore, UnknownAndDroppedPathsHaveNothing) {
    AnswerStore store;
    const auto path = store.put("null");
    EXPECT_EQ(store.take(std::string(answer_path_prefix)), std::nullopt);
    EXPECT_EQ(store.take(path + "0"), std::nullopt);
    EXPECT_EQ(store.take("/index.html"), std::nullopt);
    store.drop(path);
    EXPECT_EQ(store.take(path), std::nullopt);
    store.drop(path);  // dropping twice is harmless
}

TEST(AnswerHandle, IsASmallObjectWithTheUrl) {
    EXPECT_EQ(answer_handle_json("tessarel://app/.answers/00ff"),
              R"({"$tessarelAnswer":"tessarel://app/.answers/00ff"})");
    EXPECT_EQ(bytes_handle_json("tessarel://app/.answers/00ff"),
              R"({"$tessarelBytes":"tessarel://app/.answers/00ff"})");
}

}  // namespace
}  // namespace tessarel::host::bridge
