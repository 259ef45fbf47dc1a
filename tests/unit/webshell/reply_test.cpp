/*
 * Drives Reply against a bare ReplySlot, the shared state of one call. Each test keeps its own
 * shared_ptr to the slot, so it can still read the flags once the Reply is moved from or
 * destroyed. The first answer returns true and later ones false; dropping an unanswered Reply
 * settles the call in a way that depends on the slot's dispatching flag.
 */
#include <gtest/gtest.h>

#include "webshell/core.h"

namespace {

using webshell::Answer;
using webshell::Reply;
using webshell::detail::ReplySlot;

// Without a running application nothing is delivered; the slot still records answers.
std::shared_ptr<ReplySlot> slot(bool dispatching) {
    auto s = std::make_shared<ReplySlot>();
    s->command = "cmd";
    s->dispatching = dispatching;
    return s;
}

TEST(Reply, AnswersExactlyOnce) {
    auto s = slot(false);
    Reply reply(s);
    EXPECT_FALSE(reply.answered());
    EXPECT_TRUE(reply.resolve(42));
    EXPECT_TRUE(reply.answered());
    EXPECT_FALSE(reply.reject("again"));
    EXPECT_FALSE(reply.send(Answer::null()));
}

TEST(Reply, MovedReplyKeepsTheOneAnswer) {
    auto s = slot(false);
    Reply first(s);
    Reply second(std::move(first));
    EXPECT_FALSE(first.send(Answer::null()));  // moved-from: answers nothing
    EXPECT_FALSE(s->answered);
    EXPECT_TRUE(second.send(Answer::null()));
    EXPECT_FALSE(second.send(Answer::null()));
}

TEST(Reply, DroppedUnansweredSettlesTheCall) {
    auto outside = slot(false);
    { Reply reply(outside); }
    EXPECT_TRUE(outside->answered);  // rejected, so the page is not left waiting

    auto inside = slot(true);
    { Reply reply(inside); }
    EXPECT_FALSE(inside->answered);  // the shell answers once the handler returns
    EXPECT_TRUE(inside->dropped);
}

TEST(Reply, OverwrittenReplySettlesItsOldCall) {
    auto a = slot(false), b = slot(false);
    Reply reply(a);
    // The temporary is destroyed right after the assignment; being moved-from, it must not settle
    // b.
    reply = Reply(b);
    EXPECT_TRUE(a->answered);
    EXPECT_FALSE(b->answered);
}

TEST(Reply, ConcurrentAnswersYieldOne) {
    auto s = slot(false);
    Reply reply(s);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // 800 calls compete for one slot, so checking and marking it answered must be a single
            // indivisible step, or two threads could both get true.
            for (int j = 0; j < 100; ++j)
                if (reply.resolve(j)) ++accepted;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
}

TEST(AnswerTexts, DroppedCall) {
    EXPECT_EQ(webshell::detail::ended_without_answer_text("x"), "Command x ended without an answer");
}

}  // namespace
