// Byte counts of a frame and of the display bitmap for a frame size, checked to fit 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct FrameGeometry {
    int32_t width = 0, height = 0;
    int32_t lumaBytes = 0, chromaBytes = 0;
    int32_t lumaStride = 0, chromaStride = 0;
    int32_t frameBytes = 0;  // bytes per frame in the file and in each frame buffer
    int32_t bitmapWidth = 0; // twice the width in dual viewing
    int32_t rowPitch = 0;    // bytes per bitmap row, a multiple of 4
    int32_t bitmapBytes = 0; // rowPitch * height
};

// The geometry of a width x height frame, or empty when a size is not positive or a byte count
// does not fit a signed 32-bit value. `reason` then says why, in words for the user.
std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height, bool b444,
                                                  bool dual, std::string* reason = nullptr);
