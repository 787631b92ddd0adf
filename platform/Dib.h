// The header of a device-independent bitmap, as the display bitmap uses it.
#pragma once

#include <cstdint>

inline constexpr uint32_t BI_RGB = 0;

struct BITMAPINFOHEADER {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0; // positive: the first row in memory is the bottom row on the screen
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// Bytes per row of a 24-bit bitmap: three per pixel, rounded up to a multiple of 4.
constexpr int64_t DibRowPitch(int64_t width) {
    return (3 * width + 3) / 4 * 4;
}
