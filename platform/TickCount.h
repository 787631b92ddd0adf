// The millisecond tick count and Sleep, with a clock that tests can replace.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock, truncated to 32 bits: differences are taken modulo 2^32.
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);

class CAutoResetEvent;
// Sleeps `milliseconds`, or less when `wake` is signalled meanwhile; `wake` stays signalled. A
// replacement clock sleeps its own way and is not woken.
void SleepUnlessSignalled(uint32_t milliseconds, CAutoResetEvent& wake);

// A replacement clock for tests. Install before any thread uses the tick count.
class CTickSource {
public:
    virtual ~CTickSource() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// Installs `source`, or the steady clock again when null.
void SetTickSource(CTickSource* source);
