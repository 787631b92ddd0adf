// Where the planes of one frame lie in a raw file's frame: each plane's byte offset, size and row
// pitch, and the sample depth. A raw planar file holds its frames back to back, frame k (counted
// from 1) at (k - 1) * FrameBytes().
#pragma once

#include "compare/FrameView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PlanePlacement {
    uint64_t offset = 0;           // bytes from the start of the frame
    int64_t stride = 0;            // bytes a row
    int32_t width = 0, height = 0; // in samples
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

// A planar layout with the chroma planes subsampled by 2^shiftX across and 2^shiftY down, their
// sizes rounded up as FFmpeg rounds them; no chroma planes when `grey`. Samples deeper than 8 bits
// take two bytes, little-endian. Empty when a size is not positive or the frame is too large.
std::optional<FrameLayout> PlanarLayout(int32_t width, int32_t height, int32_t shiftX,
                                        int32_t shiftY, int32_t depth, bool grey = false);

// The planar layouts known by their FFmpeg names: yuv420p, yuv422p, yuv444p, gray, and their
// 10-, 12- and 16-bit little-endian forms (yuv420p10le, ..., gray16le).
std::optional<FrameLayout> NamedPlanarLayout(std::string_view name, int32_t width, int32_t height);
// The names NamedPlanarLayout knows, separated by spaces.
std::string NamedPlanarLayoutList();
