#include "engine/FrameGeometry.h"

#include "platform/Dib.h"

#include <cstdint>

std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height, bool b444,
                                                  bool dual, std::string* reason) {
    auto refuse = [&](std::string why) -> std::optional<FrameGeometry> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1) return refuse("The frame size " + size + " is not positive.");
    const std::string tooLarge =
        "The frame size " + size + " is too large: a frame or its picture would exceed 2 GiB.";
    if (width > INT32_MAX || height > INT32_MAX)
        return refuse("The frame size " + size + " is too large.");

    // Both factors fit 31 bits, so the product fits 62; checking it first keeps every later
    // product (three bytes a pixel, the rows of the picture) within 64 bits.
    const int64_t pixels = width * height;
    if (pixels > INT32_MAX) return refuse(tooLarge);
    const int64_t lumaBytes = pixels;
    const int64_t chromaBytes = b444 ? pixels : pixels / 4;
    const int64_t frameBytes = b444 ? 3 * pixels : 3 * pixels / 2;
    const int64_t bitmapWidth = (dual ? 2 : 1) * width;
    const int64_t rowPitch = DibRowPitch(bitmapWidth);
    const int64_t bitmapBytes = rowPitch * height;
    for (int64_t count : {frameBytes, bitmapWidth, rowPitch, bitmapBytes})
        if (count > INT32_MAX) return refuse(tooLarge);

    FrameGeometry g;
    g.width = static_cast<int32_t>(width);
    g.height = static_cast<int32_t>(height);
    g.lumaBytes = static_cast<int32_t>(lumaBytes);
    g.chromaBytes = static_cast<int32_t>(chromaBytes);
    g.lumaStride = g.width;
    g.chromaStride = b444 ? g.width : g.width / 2;
    g.frameBytes = static_cast<int32_t>(frameBytes);
    g.bitmapWidth = static_cast<int32_t>(bitmapWidth);
    g.rowPitch = static_cast<int32_t>(rowPitch);
    g.bitmapBytes = static_cast<int32_t>(bitmapBytes);
    return g;
}
