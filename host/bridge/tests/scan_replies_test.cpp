/*
 * Tests ScanReplies, which keeps one waiting reply per scan id so that a cancel can answer it.
 * take hands a reply out once. release drops it only while the held pointer still matches. hold
 * keeps nothing for an empty id, and take finds nothing once the caller's last shared_ptr is gone.
 */
#include "bridge/scan_replies.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

struct Reply {
    int number;
};

TEST(ScanReplies, ACancelTakesTheWaitingReplyOnceAndTheScansOwnAnswerFindsItGone) {
    ScanReplies<Reply> replies;
    auto first = std::make_shared<Reply>(1);
    auto second = std::make_shared<Reply>(2);
    replies.hold("scan-a", first);
    replies.hold("scan-b", second);
    EXPECT_EQ(replies.take("scan-a"), first);
    EXPECT_EQ(replies.take("scan-a"), nullptr);  // a second cancel answers nothing again
    // A release after the reply was taken changes nothing, and it leaves scan-b in place.
    replies.release("scan-a", first.get());      // the walk's late answer
    EXPECT_EQ(replies.take("scan-b"), second);
    EXPECT_EQ(replies.size(), 0u);
}

TEST(ScanReplies, AScanThatAnsweredByItselfLeavesNothingToCancel) {
    ScanReplies<Reply> replies;
    auto reply = std::make_shared<Reply>(1);
    replies.hold("scan-a", reply);
    replies.release("scan-a", reply.get());
    EXPECT_EQ(replies.take("scan-a"), nullptr);
    EXPECT_EQ(replies.take("never-started"), nullptr);
}

TEST(ScanReplies, AnOlderReplyUnderAReusedIdDoesNotReleaseTheNewerOne) {
    ScanReplies<Reply> replies;
    auto older = std::make_shared<Reply>(1);
    auto newer = std::make_shared<Reply>(2);
    replies.hold("scan-a", older);
    // Holding again under the same id replaces the older reply, so releasing by the older pointer
    // leaves the newer one waiting.
    replies.hold("scan-a", newer);
    replies.release("scan-a", older.get());
    EXPECT_EQ(replies.take("scan-a"), newer);
}

TEST(ScanReplies, HoldsNothingForUnnamedScansGoneRepliesOrAClosedPage) {
    ScanReplies<Reply> replies;
    replies.hold("", std::make_shared<Reply>(1));
    EXPECT_EQ(replies.size(), 0u);
    {
        auto gone = std::make_shared<Reply>(2);
        replies.hold("scan-gone", gone);
    }
    EXPECT_EQ(replies.take("scan-gone"), nullptr);  // its reply was let go meanwhile
    auto waiting = std::make_shared<Reply>(3);
    replies.hold("scan-a", waiting);
    // clear drops every waiting reply at once.
    replies.clear();
    EXPECT_EQ(replies.take("scan-a"), nullptr);
}

}  // namespace
}  // namespace tessarel::host::bridge
