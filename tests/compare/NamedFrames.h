// A layout named as FFmpeg names it, at a size, as the tests of the measures and of the search
// build their frames: where each sample lies, and how a value is stored there.
#pragma once

#include "compare/FrameView.h"
#include "compare/PairMeasures.h"
#include "formats/PixelLayout.h"

#include <cstring>
#include <stdexcept>

struct NamedFrames {
    PixelLayout layout;
    LayoutGeometry geometry;

    NamedFrames(const char* name, int32_t width, int32_t height)
        : layout(LayoutFromName(name).value()),
          geometry(ComputeLayoutGeometry(layout, width, height).value()) {}

    uint64_t FrameBytes() const { return uint64_t(geometry.frameBytes); }
    // The byte offset of sample `at` in a frame.
    uint64_t OffsetOf(const SamplePosition& at) const {
        const PlaneSpan& p = geometry.planes[at.plane];
        return uint64_t(p.offset) + uint64_t(at.y) * uint64_t(p.rowBytes) +
               uint64_t(at.x) * uint64_t(p.step);
    }
    // Stores `value` at `at` as the layout keeps it: a byte, or a word with the value in its low
    // or high bits, in either byte order.
    void Store(uint8_t* frame, const SamplePosition& at, uint32_t value) const {
        uint8_t* s = frame + OffsetOf(at);
        if (layout.depth <= 8) {
            *s = static_cast<uint8_t>(value);
            return;
        }
        auto word = static_cast<uint16_t>(layout.highBits ? value << (16 - layout.depth) : value);
        if (layout.bigEndian) word = static_cast<uint16_t>(word << 8 | word >> 8);
        std::memcpy(s, &word, 2);
    }
    FrameView ViewOf(const uint8_t* frame) const { return FrameViewOf(layout, geometry, frame); }
};
