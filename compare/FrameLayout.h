// Where the planes of one frame lie in a raw file's frame: each plane's byte offset, size and row
// pitch, and the sample depth. A raw planar file holds its frames back to back, frame k (counted
// from 1) at (k - 1) * FrameBytes().
#pragma once

#include "compare/FrameView.h"
#include "formats/PixelLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PlanePlacement {
    uint64_t offset = 0;           // bytes from the start of the frame
    int64_t stride = 0;            // bytes a row
    int32_t width = 0, height = 0; // in samples
    int32_t step = 0;              // bytes from one sample to the next; 0: the sample's size
};

struct FrameLayout {
    std::array<PlanePlacement, 3> planes{};
    int32_t planeCount = 0;
    int32_t depth = 8;
    uint64_t frameBytes = 0;

    // The frame whose first byte is `frame`.
    FrameView ViewOf(const uint8_t* frame) const;
    bool Valid() const { return frameBytes > 0; }
};

// The frame of a file of `layout` as its bytes lie, planes in the order Y, U, V wherever the layout
// puts them (interleaved and packed samples a step apart); one plane without chroma.
FrameLayout RawFrameLayout(const PixelLayout& layout, const LayoutGeometry& geometry);

// Whether the stored samples are the values themselves, so that the measures can read them where
// they lie: bytes, or little-endian words with the value in the low bits. A byte comparison of two
// frames finds their differing samples in every layout.
bool MeasurableAsStored(const PixelLayout& layout);

// The layout of an FFmpeg name at a size; empty, with the reason, for an unknown name or a size
// that cannot be held.
std::optional<FrameLayout> NamedFrameLayout(std::string_view name, int32_t width, int32_t height,
                                            std::string* reason = nullptr);
