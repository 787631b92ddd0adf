// Where the samples of one picture pixel lie in the shown 8-bit planar frame, with the chroma
// sample the composition shows for it: in 4:2:0 two rows and two columns share one, and odd sizes
// have rounded-up chroma planes.
#pragma once

#include <cstdint>

class CVidSeq;
struct FrameSamples;

// The planes of the shown frame (4:2:0 or 4:4:4, 8 bits), whatever the file's own layout
// (formats/PixelLayout) is.
struct ShownPlanes {
    int32_t width = 0, height = 0;
    int32_t lumaBytes = 0, chromaBytes = 0;
    int32_t lumaStride = 0, chromaStride = 0;
    bool b444 = false;
};

ShownPlanes ShownPlanesOf(const CVidSeq& seq);

// Offsets from the start of the frame. A chroma row without samples (4:2:0, width 1) has none:
// the pixel shows neutral chroma.
int64_t LumaRowOffset(const ShownPlanes& layout, int32_t y);
int64_t ChromaRowOffset(const ShownPlanes& layout, int32_t y); // into the U plane; V follows
int32_t ChromaColumn(const ShownPlanes& layout, int32_t x);    // -1 when the row has no samples

struct YuvSample {
    int32_t y = 0, u = 0, v = 0;
    friend bool operator==(const YuvSample&, const YuvSample&) = default;
};

// The samples picture pixel (x, y) of `frame` shows; x and y lie inside the picture.
YuvSample SampleAt(const ShownPlanes& layout, const uint8_t* frame, int32_t x, int32_t y);

// The file's own samples of picture pixel (x, y) of a frame kept at a depth above 8 bits: the
// chroma sample of the file's own chroma plane that covers the pixel (4:2:0, 4:2:2 or 4:4:4), or
// the neutral value of the depth where the file has no chroma.
YuvSample NativeSampleAt(const FrameSamples& frame, int32_t x, int32_t y);
// The column and row of those chroma planes that picture pixel (x, y) reads, where it has them.
int32_t NativeChromaColumn(const FrameSamples& frame, int32_t x);
int32_t NativeChromaRow(const FrameSamples& frame, int32_t y);

// The samples of pixel (x, y) of `frame` at the file's own depth: native where kept, else shown.
YuvSample FileSampleAt(const ShownPlanes& layout, const FrameSamples& frame, int32_t x, int32_t y);

// FileSampleAt of pixels x0 to x0 + count - 1 of row y, into `out`.
void FileSamplesOfRow(const ShownPlanes& layout, const FrameSamples& frame, int32_t x0,
                      int32_t count, int32_t y, YuvSample* out);

// The samples of the primary (or, with `dual`, the right-hand) frame on display at (x, y), at
// the file's own depth; nothing outside the picture or without a frame.
bool ReadDisplayedSample(const CVidSeq& seq, bool dual, int32_t x, int32_t y, YuvSample* out);
