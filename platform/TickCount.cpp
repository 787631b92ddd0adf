/*
 * Each call looks for an installed CTickSource first and otherwise uses the steady clock and a
 * real sleep or wait.
 */
#include "platform/TickCount.h"

#include "platform/CAutoResetEvent.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Not owned; the release store pairs with the acquire loads, so a reader sees the source fully
// built.
std::atomic<CTickSource*> g_source{nullptr};
}

uint32_t GetTickCount() {
    if (CTickSource* source = g_source.load(std::memory_order_acquire)) return source->Now();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Only the low 32 bits are kept: 4294967301 ms reads as 5.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(uint32_t milliseconds) {
    if (CTickSource* source = g_source.load(std::memory_order_acquire)) {
        source->Sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SleepUnlessSignalled(uint32_t milliseconds, CAutoResetEvent& wake) {
    if (CTickSource* source = g_source.load(std::memory_order_acquire)) {
        source->Sleep(milliseconds);
        return;
    }
    wake.WaitFor(milliseconds);
}

void SetTickSource(CTickSource* source) {
    g_source.store(source, std::memory_order_release);
}
