// A frame as the measures see it: up to three planes of samples, each given by its first sample,
// its row pitch in bytes and its size in samples, with one sample depth for the whole frame.
// Depths up to 8 bits hold one byte a sample; deeper samples take a 16-bit word each, the value in
// its low bits of a little-endian word unless the frame says otherwise (p010le keeps it in the top
// bits, the "be" layouts swap the bytes). The samples of a row follow each other (step 0), or lie
// `step` bytes apart, as in interleaved and packed layouts.
#pragma once

#include "formats/PixelLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct PlaneView {
    const uint8_t* data = nullptr; // the first sample of the top row
    ptrdiff_t stride = 0;          // bytes from one row to the next
    int32_t width = 0, height = 0; // in samples
    int32_t step = 0;              // bytes from one sample to the next; 0: the sample's size
};

struct FrameView {
    std::array<PlaneView, 3> planes{}; // Y, U, V; a grey frame has only Y
    int32_t planeCount = 0;
    int32_t depth = 8;      // bits a sample, 1 to 16
    bool bigEndian = false; // deeper samples: the word's bytes in big-endian order
    int32_t lowBits = 0;    // deeper samples: bits below the value in its word (6 in p010le)

    int32_t BytesPerSample() const { return depth > 8 ? 2 : 1; }
    // The stored bytes are the values themselves: bytes, or little-endian words holding the value
    // in their low bits.
    bool PlainSamples() const { return depth <= 8 || (!bigEndian && lowBits == 0); }
};

// The frame of `layout` at `geometry` whose first byte is `frame`, its planes in the order Y, U, V
// wherever the layout puts them; a layout without chroma has Y alone.
FrameView FrameViewOf(const PixelLayout& layout, const LayoutGeometry& geometry,
                      const uint8_t* frame);

// Whether two frames can be measured against each other: the same depth, sample coding and plane
// shapes.
bool SameShape(const FrameView& a, const FrameView& b);
