// Byte counts of a frame and of the display bitmap for a frame size, checked to fit 32 bits.
#pragma once

#include "formats/FrameUnpack.h"
#include "formats/PixelLayout.h"

#include <cstdint>
#include <optional>
#include <string>

struct FrameGeometry {
    int32_t width = 0, height = 0;
    // The shown 8-bit planar frame the compositor reads: 4:2:0 (chroma planes rounded up for odd
    // sizes) or 4:4:4.
    bool b444 = false;
    int32_t lumaBytes = 0, chromaBytes = 0;
    int32_t lumaStride = 0, chromaStride = 0;
    int32_t shownBytes = 0; // bytes of the shown frame buffer
    PlanarGeometry planar;  // the same counts, as the unpacking takes them
    // The primary file's frames.
    LayoutGeometry layout;
    int32_t frameBytes = 0;  // bytes per frame in the file
    int32_t bitmapWidth = 0; // twice the width in dual viewing
    int32_t rowPitch = 0;    // bytes per bitmap row, a multiple of 4
    int32_t bitmapBytes = 0; // rowPitch * height
};

// The geometry of a width x height frame of `layout`, shown beside one of `dualLayout` in dual
// viewing, or empty when a size is not positive or a byte count does not fit a signed 32-bit value.
// `reason` then says why, in words for the user.
std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height,
                                                  const PixelLayout& layout,
                                                  const PixelLayout& dualLayout, bool dual,
                                                  std::string* reason = nullptr);
// The same for yuv444p (b444) or yuv420p in both files.
std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height, bool b444,
                                                  bool dual, std::string* reason = nullptr);
