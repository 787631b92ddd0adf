// Small types shared by every layer: the 32-bit flag and a value shared between threads.
#pragma once

#include <atomic>
#include <cstdint>

// A flag is a 32-bit integer read as false when 0 and true otherwise; toggles store 0 or 1.
using BOOL = int32_t;
using UINT = uint32_t;
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// A single value written by one thread and read by another without a lock. Loads and stores are
// relaxed: the threads are ordered by the blocking redraw handshake, not by these values.
template <typename T> class Relaxed {
public:
    constexpr Relaxed(T value = T()) noexcept : m_value(value) {}
    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }
    Relaxed& operator=(T value) noexcept {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    Relaxed& operator+=(T delta) noexcept { return *this = T(*this + delta); }
    Relaxed& operator-=(T delta) noexcept { return *this = T(*this - delta); }

private:
    std::atomic<T> m_value;
};
