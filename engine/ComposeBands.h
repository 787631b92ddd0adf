// Both compositions, the 8-bit one and the one from native samples, split a large frame the same
// way: into bands of bitmap rows on the shared pool of threads (parallel/RowBands.h), each band
// composed from a copy of the input narrowed to its rows.
#pragma once

#include "engine/Compose.h"
#include "parallel/RowBands.h"

#include <cstdint>

// Calls compose(part) for parts of `in` whose rowBegin and rowEnd cover `rows`, or compose(in)
// once when the frame is too small to gain from more threads. `pixelsPerRow` counts the pixels of
// both pictures of a pair.
template <class Input, class Compose>
void ComposeInBands(const Input& in, ComposeRowRange rows, int64_t pixelsPerRow, Compose compose) {
    CRowBandPool& pool = CRowBandPool::Shared();
    const int32_t bands =
        BandCountFor(int64_t(rows.end - rows.begin) * pixelsPerRow, pool.Threads());
    if (bands <= 1) {
        compose(in);
        return;
    }
    // Bands start on even rows, so the two rows of a 4:2:0 chroma row stay together.
    pool.Run(rows.end - rows.begin, 2, bands, [&](RowBand band) {
        Input part = in;
        part.rowBegin = rows.begin + band.begin;
        part.rowEnd = rows.begin + band.end;
        compose(part);
    });
}
