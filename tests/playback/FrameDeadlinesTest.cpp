// The deadline arithmetic of playback, checked against exact integer arithmetic on the rate as
// the user types it (29.97 is 2997 / 100).
#include "playback/FrameDeadlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A rate as a fraction: frames per second = numerator / denominator.
struct Rate {
    const char* text;
    double fps;
    uint64_t numerator, denominator;
};

const Rate kFractionalRates[] = {
    {"23.976", 23.976, 23976, 1000},
    {"29.97", 29.97, 2997, 100},
    {"59.94", 59.94, 5994, 100},
    {"120", 120.0, 120, 1},
    {"24000/1001", 24000.0 / 1001, 24000, 1001},
    {"30000/1001", 30000.0 / 1001, 30000, 1001},
    {"7", 7.0, 7, 1},
};

// floor(n x 1000 / rate) in whole milliseconds, exactly.
uint32_t ExactDeadline(uint64_t n, const Rate& r) {
    return static_cast<uint32_t>(n * 1000 * r.denominator / r.numerator);
}

TEST(FrameDeadlines, FrameNIsDueAtTheAnchorPlusNTimesTheExactInterval) {
    for (const Rate& r : kFractionalRates) {
        SCOPED_TRACE(r.text);
        for (const uint32_t start : {0u, 123456u, 0xFFFFF000u /* wraps during the run */}) {
            CFrameDeadlines deadlines;
            deadlines.Start(start);
            EXPECT_EQ(deadlines.DueTick(), start);
            // Ten minutes of frames, every one on time.
            const uint64_t frames = static_cast<uint64_t>(600 * r.fps);
            for (uint64_t n = 1; n <= frames; ++n) {
                deadlines.NextOnTime(r.fps);
                const uint32_t expected = start + ExactDeadline(n, r);
                if (deadlines.DueTick() != expected) {
                    ADD_FAILURE() << "frame " << n << " due at " << deadlines.DueTick() - start
                                  << " instead of " << expected - start;
                    break;
                }
            }
        }
    }
}

// Over ten seconds the rate reached matches the rate asked for within 0.1%: the frames after the
// first, per second between the first deadline and the last.
TEST(FrameDeadlines, TenSecondsHoldTheRateAskedFor) {
    for (const Rate& r : kFractionalRates) {
        SCOPED_TRACE(r.text);
        CFrameDeadlines deadlines;
        deadlines.Start(0);
        const auto frames = static_cast<uint32_t>(10 * r.fps);
        for (uint32_t n = 0; n < frames; ++n)
            deadlines.NextOnTime(r.fps);
        const double reached = frames / (deadlines.DueTick() / 1000.0);
        EXPECT_NEAR(reached, r.fps, r.fps * 0.001);
    }
}

// A rate that divides 1000 keeps whole-millisecond intervals exactly, as it always had.
TEST(FrameDeadlines, RatesThatDivideAThousandKeepWholeMilliseconds) {
    for (const double fps : {1000.0, 500.0, 250.0, 200.0, 125.0, 100.0, 50.0, 40.0, 25.0, 20.0, 8.0,
                             5.0, 1.0, 0.5, 0.25, 0.001}) {
        SCOPED_TRACE(fps);
        const auto interval = static_cast<uint64_t>(1000.0 / fps);
        EXPECT_EQ(FrameIntervalFixed(fps), interval << 32);
        CFrameDeadlines deadlines;
        deadlines.Start(77);
        for (uint64_t n = 1; n <= 1000; ++n)
            deadlines.NextOnTime(fps);
        EXPECT_EQ(deadlines.DueTick(), static_cast<uint32_t>(77 + 1000 * interval));
    }
}

TEST(FrameDeadlines, IntervalsAtTheEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    const uint64_t longest = uint64_t{2147483647} << 32;
    // Every frame as soon as it is ready.
    for (const double fps : {0.0, -0.0, -25.0, 1000.5, 1001.0, 1e9, inf, -inf, double(NAN)}) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(FrameIntervalFixed(fps), 0u);
    }
    // So slow that the interval does not fit a tick difference: the longest one, not none.
    for (const double fps : {4.65e-7, 1e-7, 1e-300, std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(FrameIntervalFixed(fps), longest);
        CFrameDeadlines deadlines;
        deadlines.Start(5);
        deadlines.NextOnTime(fps);
        EXPECT_EQ(deadlines.RemainingMs(5), 2147483647);
    }
    EXPECT_EQ(FrameIntervalMs(1000.0 / 2147483647.0), 2147483647);
    EXPECT_EQ(FrameIntervalMs(29.97), 33);
    EXPECT_EQ(FrameIntervalMs(59.94), 16);
}

// A late frame starts the schedule again at its own time, and the fraction with it.
TEST(FrameDeadlines, ALateFrameMovesTheAnchor) {
    CFrameDeadlines deadlines;
    deadlines.Start(1000);
    deadlines.NextOnTime(29.97);
    EXPECT_EQ(deadlines.RemainingMs(1010), 23);
    EXPECT_EQ(deadlines.RemainingMs(1040), -7); // late
    deadlines.NextFromLate(1041, 29.97);
    EXPECT_EQ(deadlines.DueTick(), 1041u + 33u);
    deadlines.NextOnTime(29.97);
    EXPECT_EQ(deadlines.DueTick(), 1041u + 66u);
    deadlines.NextOnTime(29.97);
    EXPECT_EQ(deadlines.DueTick(), 1041u + 100u); // 3 x 33.3667
    // A rate changed on the way counts from the frame where it was read.
    deadlines.NextOnTime(25.0);
    EXPECT_EQ(deadlines.DueTick(), 1041u + 140u);
}

} // namespace
