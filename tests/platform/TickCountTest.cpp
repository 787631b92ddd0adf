#include "platform/TickCount.h"
#include "platform/CAutoResetEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class FakeClock : public CTickSource {
public:
    uint32_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override { now += milliseconds; }
    uint32_t now = 0xFFFFFFF0u; // just before the count wraps
};

TEST(TickCount, TestsCanReplaceTheClock) {
    FakeClock clock;
    SetTickSource(&clock);
    const uint32_t start = GetTickCount();
    Sleep(40);
    EXPECT_EQ(GetTickCount(), 0x18u);
    EXPECT_EQ(GetTickCount() - start, 40u); // differences survive the wrap
    SetTickSource(nullptr);
    const uint32_t a = GetTickCount();
    Sleep(0);
    EXPECT_LE(GetTickCount() - a, 60000u); // the real clock moves forward
}

TEST(CAutoResetEvent, PollClearsASignal) {
    CAutoResetEvent event;
    EXPECT_FALSE(event.Poll());
    event.SetEvent();
    EXPECT_TRUE(event.Poll());
    EXPECT_FALSE(event.Poll());
    event.SetEvent();
    event.ResetEvent();
    EXPECT_FALSE(event.Poll());
}

// The timed wait ends as soon as the event is signalled, however long its time-out, and leaves the
// signal for the poll that follows.
TEST(CAutoResetEvent, ASignalEndsATimedWaitAndStaysForThePoll) {
    CAutoResetEvent event;
    EXPECT_FALSE(event.WaitFor(0));
    std::thread signaller([&] { event.SetEvent(); });
    EXPECT_TRUE(event.WaitFor(0xffffffffu)); // 49 days unless woken
    signaller.join();
    EXPECT_TRUE(event.WaitFor(0xffffffffu));
    EXPECT_TRUE(event.Poll());
    EXPECT_FALSE(event.WaitFor(0));
}

} // namespace
