// Looking at every pixel of the display bitmap from a test, while the playback thread composes
// nothing (the frame lock is held throughout).
#pragma once

#include "engine/VidSeq.h"
#include "platform/Dib.h"

#include <cstdint>
#include <functional>
#include <mutex>

// Whether every pixel of the display bitmap satisfies `test` (bytes blue, green, red).
inline bool EveryDisplayPixel(CVidSeq& seq, const std::function<bool(int b, int g, int r)>& test) {
    std::scoped_lock lock(seq.m_frameLock);
    const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
    for (int y = 0; y < seq.m_bih.biHeight; ++y)
        for (int x = 0; x < seq.m_bih.biWidth; ++x) {
            const uint8_t* p = seq.m_pDisplayBits.get() + y * pitch + 3 * x;
            if (!test(p[0], p[1], p[2])) return false;
        }
    return true;
}
