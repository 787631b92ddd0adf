#include "playback/FrameDeadlines.h"

#include <cmath>

namespace {

constexpr double kFixedOne = 4294967296.0; // 2^32: one millisecond in 32.32 fixed point
constexpr double kLongestIntervalMs = 2147483647.0;

} // namespace

uint64_t FrameIntervalFixed(double framesPerSecond) {
    if (!(framesPerSecond > 0.0) || framesPerSecond > 1000.0) return 0;
    const double ms = 1000.0 / framesPerSecond;
    if (!(ms <= kLongestIntervalMs)) return static_cast<uint64_t>(kLongestIntervalMs * kFixedOne);
    // The quotient of a rate that divides 1000 is exact, and so is its fixed-point form. Any other
    // is rounded up, so that a frame due on a whole millisecond (the third at 120 frames a second,
    // at 25 ms) is not counted due one millisecond early.
    return static_cast<uint64_t>(std::ceil(ms * kFixedOne));
}

int32_t FrameIntervalMs(double framesPerSecond) {
    return static_cast<int32_t>(FrameIntervalFixed(framesPerSecond) >> 32);
}

void CFrameDeadlines::Start(uint32_t now) {
    m_nAnchor = now;
    m_nOffset = 0;
}

uint32_t CFrameDeadlines::DueTick() const {
    return m_nAnchor + static_cast<uint32_t>(m_nOffset >> 32);
}

int32_t CFrameDeadlines::RemainingMs(uint32_t now) const {
    return static_cast<int32_t>(DueTick() - now);
}

void CFrameDeadlines::NextOnTime(double framesPerSecond) {
    m_nOffset += FrameIntervalFixed(framesPerSecond);
}

void CFrameDeadlines::NextFromLate(uint32_t now, double framesPerSecond) {
    m_nAnchor = now;
    m_nOffset = FrameIntervalFixed(framesPerSecond);
}
