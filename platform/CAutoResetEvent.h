// An auto-reset event: the playback thread's stop request, polled once per frame and waited on
// between frames.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CAutoResetEvent {
public:
    void SetEvent() {
        {
            // Under the lock, so that a waiter between its check and its sleep cannot miss it.
            std::lock_guard lock(m_mutex);
            m_signalled.store(true, std::memory_order_release);
        }
        m_wake.notify_all();
    }
    void ResetEvent() noexcept { m_signalled.store(false, std::memory_order_release); }
    // A wait with a time-out of 0: true when the event was signalled, which also clears it.
    bool Poll() noexcept { return m_signalled.exchange(false, std::memory_order_acq_rel); }
    // Waits until the event is signalled or `milliseconds` have passed; true when signalled. The
    // event stays signalled, for the next Poll to take: the wait only ends early.
    bool WaitFor(uint32_t milliseconds) {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return m_signalled.load(std::memory_order_acquire); });
    }

private:
    std::atomic<bool> m_signalled{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
