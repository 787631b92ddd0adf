// When each frame is due while playing at a desired rate: the n-th frame after the anchor is due
// at anchor + n x 1000 / rate milliseconds, the fraction kept, so that 29.97 frames a second
// plays at 29.97 and not at the 30.3 of a whole-millisecond interval. Plain arithmetic on tick
// counts, with no clock of its own: the playback loop reads the clock and sleeps.
#pragma once

#include <cstdint>

// The interval between frames at `framesPerSecond`, in milliseconds as 32.32 fixed point (the
// whole milliseconds in the high 32 bits). A rate that divides 1000 gives whole milliseconds
// exactly. A rate of 0, one above 1000, a negative or undefined one give 0: every frame is shown
// as soon as it is ready. A positive rate so small that its interval does not fit 31 bits waits
// the longest interval a tick difference can hold, 2^31 - 1 ms (24.8 days).
uint64_t FrameIntervalFixed(double framesPerSecond);

// The whole milliseconds of FrameIntervalFixed, truncated.
int32_t FrameIntervalMs(double framesPerSecond);

// The schedule of one playback. Tick counts are 32-bit milliseconds that wrap; every difference is
// taken modulo 2^32.
class CFrameDeadlines {
public:
    // The first frame is due at `now`.
    void Start(uint32_t now);
    // Milliseconds until the next frame is due, from `now`: negative or 0 when it is due or late.
    int32_t RemainingMs(uint32_t now) const;
    // The frame was on time: the next one is due one interval at `framesPerSecond` after it.
    void NextOnTime(double framesPerSecond);
    // The frame was late: the schedule starts again at `now`, the next frame one interval later,
    // so the frames after a late one are not hurried to catch up.
    void NextFromLate(uint32_t now, double framesPerSecond);

    uint32_t DueTick() const; // when the next frame is due

private:
    uint32_t m_nAnchor = 0;
    uint64_t m_nOffset = 0; // after the anchor, 32.32 fixed point; wraps as the ticks do
};
