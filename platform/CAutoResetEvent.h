// An auto-reset event that is only ever polled: the playback thread's stop request.
#pragma once

#include <atomic>

class CAutoResetEvent {
public:
    void SetEvent() noexcept { m_signalled.store(true, std::memory_order_release); }
    void ResetEvent() noexcept { m_signalled.store(false, std::memory_order_release); }
    // A wait with a time-out of 0: true when the event was signalled, which also clears it.
    bool Poll() noexcept { return m_signalled.exchange(false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> m_signalled{false};
};
