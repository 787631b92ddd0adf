// A tick count that moves only when told to: Sleep advances it at once, so playback runs at full
// speed in tests and every interval comes out exact.
#pragma once

#include "platform/TickCount.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CFakeTickSource : public CTickSource {
public:
    explicit CFakeTickSource(uint32_t start = 0) : m_now(start) {}

    uint32_t Now() override { return m_now.load(); }
    void Sleep(uint32_t milliseconds) override {
        m_now.fetch_add(milliseconds);
        if (onSleep) onSleep(milliseconds);
    }
    // Time spent elsewhere, such as painting a frame.
    void Advance(uint32_t milliseconds) { m_now.fetch_add(milliseconds); }

    // Runs on the sleeping thread after each sleep. Set it before that thread starts.
    std::function<void(uint32_t milliseconds)> onSleep;

private:
    std::atomic<uint32_t> m_now;
};
