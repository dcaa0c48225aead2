/*
 * Tests AnswerStore. Paths are the prefix plus 32 characters and distinct, and whole answers come
 * out once. Unknown or dropped paths give nothing. Pieces share the stored string and outlive it,
 * and out-of-range pieces are refused without losing the answer.
 */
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
        // 32 characters: two 64-bit draws of 16 hex digits each.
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
    // Lookup is by exact path: the bare prefix and a path with one extra character are not keys.
    EXPECT_EQ(store.take(std::string(answer_path_prefix)), std::nullopt);
    EXPECT_EQ(store.take(path + "0"), std::nullopt);
    EXPECT_EQ(store.take("/index.html"), std::nullopt);
    store.drop(path);
    EXPECT_EQ(store.take(path), std::nullopt);
    store.drop(path);  // dropping twice is harmless
}

TEST(AnswerStore, HandsPiecesOverUncopiedAndForgetsTheAnswerAfterItsLastPiece) {
    AnswerStore store;
    const auto path = store.put("0123456789");
    const auto first = store.take_piece(path, 0, 4);
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->bytes(), "0123");
    const auto again = store.take_piece(path, 2, 6);  // a piece may be asked for again
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->bytes(), "2345");
    EXPECT_EQ(again->answer, first->answer) << "pieces share the stored answer";
    // Neither 0–4 nor 2–6 reaches the end at 10, so the answer stays stored.
    EXPECT_EQ(store.size(), 1u);
    const auto last = store.take_piece(path, 4, 10);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->bytes(), "456789");
    // 4–10 reaches the end, so the store forgets the answer.
    EXPECT_EQ(store.size(), 0u);
    // first still holds the shared string, so its bytes survive the removal.
    EXPECT_EQ(first->bytes(), "0123") << "a piece outlives its answer's place in the store";
    EXPECT_EQ(store.take_piece(path, 0, 4).error(), "The answer is no longer available.");
}

TEST(AnswerStore, RefusesPiecesOutsideTheAnswerAndKeepsIt) {
    AnswerStore store;
    const auto path = store.put("0123456789");
    // 0–11 and 11–11 run past the ten bytes, and 6–5 is reversed. Each fails without removing the
    // answer, which take still returns whole afterwards.
    for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, 11}, {11, 11}, {6, 5}}) {
        EXPECT_EQ(store.take_piece(path, from, to).error(), "The answer has no such part.")
            << from << "-" << to;
    }
    EXPECT_EQ(store.take_piece(path + "0", 0, 1).error(), "The answer is no longer available.");
    EXPECT_EQ(store.take(path), "0123456789");
}

TEST(AnswerStore, AnEmptyAnswerIsOnePieceAndTakingTheWholeAfterAPieceCopiesIt) {
    AnswerStore store;
    const auto empty = store.put("");
    // 0–0 on an empty answer already reaches its end, so this single piece removes it.
    EXPECT_EQ(store.take_piece(empty, 0, 0)->bytes(), "");
    EXPECT_EQ(store.size(), 0u);
    const auto path = store.put("abc");
    const auto piece = store.take_piece(path, 0, 1);
    // The piece still shares the string, so take copies instead of moving, and the piece stays
    // valid.
    EXPECT_EQ(store.take(path), "abc");
    EXPECT_EQ(piece->bytes(), "a");
}

TEST(AnswerHandle, IsASmallObjectWithTheUrl) {
    EXPECT_EQ(answer_handle_json("tessarel://app/.answers/00ff"),
              R"({"$tessarelAnswer":"tessarel://app/.answers/00ff"})");
    EXPECT_EQ(bytes_handle_json("tessarel://app/.answers/00ff", 1234),
              R"({"$tessarelBytes":"tessarel://app/.answers/00ff","size":1234})");
}

}  // namespace
}  // namespace tessarel::host::bridge
