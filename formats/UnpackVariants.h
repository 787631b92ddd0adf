// The row converters of the unpacking and how one is chosen for this processor: the plain C++
// reference and the vector forms beside it, which give the same bytes.
#pragma once

#include "formats/UnpackRows.h"

#include <span>

struct UnpackVariant {
    const char* name;
    unpack::RowFunction (*rowFor)(const unpack::RowKind& kind);
    bool (*supported)(); // whether this processor can run it
};

// Every row converter built into the program, the scalar one first, then from slow to fast.
std::span<const UnpackVariant> UnpackVariants();

// The fastest variant this processor supports, chosen on the first call.
const UnpackVariant& FastestUnpack();

#if defined(__x86_64__) || defined(__i386__)
unpack::RowFunction UnpackRowSsse3(const unpack::RowKind& kind); // 16 samples at a time
unpack::RowFunction UnpackRowAvx2(const unpack::RowKind& kind);  // 32 samples at a time
#endif
