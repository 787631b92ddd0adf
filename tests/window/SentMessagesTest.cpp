// Messages sent from another thread: the sender waits for the handler's result, or for the answer
// the handler gives early, and a message is handled only after the one before has been handled
// whole.
#include "tests/support/EventLoop.h"

#include "platform/CSentMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// What the sender saw, and what the handler saw of the sender, for the cases of one table.
struct ReplyCase {
    const char* name;
    bool replyEarly;        // the handler answers 7 before it ends with 9
    LRESULT expected;       // what Send returns
    bool senderWentOnFirst; // the sender had its answer while the handler still ran
};

class SentMessagesTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SentMessagesTest, SenderGetsTheAnswerGivenFirst) {
    const ReplyCase& c = GetParam();
    std::atomic<bool> answered{false};
    bool answeredWhileHandling = false;
    CSentMessages* self = nullptr;
    CSentMessages messages([&](unsigned, WPARAM, LPARAM) -> LRESULT {
        if (!c.replyEarly) return 9;
        self->Reply(7);
        // The sender is free now: it takes its answer while this handler is still running.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!answered && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        answeredWhileHandling = answered;
        self->Reply(8); // answered already: nothing happens
        return 9;
    });
    self = &messages;
    LRESULT result = 0;
    std::thread sender([&] {
        result = messages.Send(WM_USER, 0, 0);
        answered = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return answered.load(); }));
    sender.join();
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(answeredWhileHandling, c.senderWentOnFirst);
}

INSTANTIATE_TEST_SUITE_P(Answers, SentMessagesTest,
                         ::testing::Values(ReplyCase{"HandlerResult", false, 9, false},
                                           ReplyCase{"EarlyReply", true, 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sender answered early sends again at once: its next message waits until the handler of the
// first has ended, and both are handled, in order.
TEST(SentMessagesOrder, NextMessageWaitsForTheHandlerAnsweredEarly) {
    std::atomic<int> handling{0};
    std::atomic<bool> overlapped{false};
    std::vector<unsigned> handled; // the window's thread only
    CSentMessages* self = nullptr;
    CSentMessages messages([&](unsigned message, WPARAM, LPARAM) -> LRESULT {
        if (handling.fetch_add(1) != 0) overlapped = true;
        handled.push_back(message);
        self->Reply(0);
        // Long enough for the sender's next message to arrive while this one is still handled.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        handling.fetch_sub(1);
        return 0;
    });
    self = &messages;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (unsigned m = 1; m <= 3; ++m)
            messages.Send(WM_USER + m, 0, 0);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load() && handling == 0; }));
    sender.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(handled, (std::vector<unsigned>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

// Outside a delivery an answer has no sender to go to.
TEST(SentMessagesOrder, ReplyOutsideAHandlerDoesNothing) {
    CSentMessages messages([](unsigned, WPARAM, LPARAM) -> LRESULT { return 5; });
    messages.Reply(3);
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread sender([&] {
        result = messages.Send(WM_USER, 0, 0);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(result, 5);
}

} // namespace
