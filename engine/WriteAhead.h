// Asking for memory a little ahead of the stores that are about to write it.
//
// A paint writes the whole window's memory (8 MB at 1920x1080), which is not in the writing core's
// cache. A store that misses keeps its place in the store buffer until its line arrives, so the
// stores alone keep only a few lines on their way at a time; asking for each line a kilobyte ahead
// keeps more of them coming. Measured paint by paint: the 1:1 redraw 2 to 3% faster on 15
// processors and 6 to 12% on one, the zoomed redraws (which copy most lines) 1 to 5% and 5%.
#pragma once

#include <cstdint>

inline constexpr int32_t kWriteAheadBytes = 1024;

// Asks for the memory kWriteAheadBytes past `at`, to be written. A prefetch never faults, so at the
// end of an image it may ask past it; the address is formed as a number, never as a pointer past
// the object.
inline void AskAheadOfWrite(const void* at) {
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(at) + kWriteAheadBytes;
    __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1, 3);
}
