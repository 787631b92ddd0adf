// Turning raw planar YUV frames into the bottom-up 24-bit display bitmap, in every display mode.
#pragma once

#include "colour/ColourConversion.h"

#include <cstdint>

// The frame in 4:2:0 has chroma planes of ceil(W/2) x ceil(H/2) samples (chromaStride is ceil(W/2),
// chromaBytes the plane's bytes); in 4:4:4 of W x H.
struct ComposeInput {
    const uint8_t* frame = nullptr;     // primary frame
    const uint8_t* dualFrame = nullptr; // right-hand frame; null for a single picture
    int32_t width = 0, height = 0;
    int32_t lumaBytes = 0, chromaBytes = 0;
    int32_t lumaStride = 0, chromaStride = 0;
    bool b444 = false;
    bool showY = true, showUV = true;
    bool delta = false; // the right half shows (left - right) << shift around 128
    int32_t shift = 0;  // 0 to kMaxDeltaShift
    const ColourConversion* colour = nullptr; // 8-bit tables
    uint8_t* bits = nullptr;
    int32_t rowPitch = 0;
    uint32_t sizeImage = 0;
    // The bitmap rows composed, [rowBegin, rowEnd) within 0 to height (bitmap row 0 is the bottom
    // row of the picture); every row unless narrowed. Bands of rows compose to the same bytes as
    // the whole, so a frame can be split across threads.
    int32_t rowBegin = 0;
    int32_t rowEnd = INT32_MAX;
};

// The chroma row of bitmap row k, counted upwards from the last row of the plane: picture row
// H - 1 - k takes chroma row (H - 1 - k) / 2 in 4:2:0, so with an odd height the bottom picture row
// has a chroma row of its own and the rows above pair up.
inline int32_t ChromaRowFromEnd(const ComposeInput& in, int32_t k) {
    return in.b444 ? k : (k + (in.height & 1)) / 2;
}

// The rows of `in` that a composition writes, clamped to the picture.
struct ComposeRowRange {
    int32_t begin, end;
};
ComposeRowRange RowsOf(const ComposeInput& in);
// Rows [rowBegin, rowEnd) clamped to a picture of `height` rows.
ComposeRowRange RowsWithin(int32_t rowBegin, int32_t rowEnd, int32_t height);
// Every byte of the bitmap rows of `in` set to 0 (the nothing mode): the whole image when every
// row is composed, else the rows of the range.
void ClearRows(const ComposeInput& in);

// From a shift of 8 on, every non-zero difference already limits to 0 or 255, so larger shifts
// give the same picture and are computed as 8.
inline constexpr int32_t kMaxDeltaShift = 8;

// The reference composition: plain C++, one pixel at a time.
void ComposeScalar(const ComposeInput& in);
// The fastest composition this processor supports; bit-exact with ComposeScalar.
void ComposeFrame(const ComposeInput& in);
// ComposeFrame split into bands of rows on the shared pool of threads when the frame is large
// enough to gain from it; the same bytes as ComposeFrame.
void ComposeFrameInBands(const ComposeInput& in);
