/*
 * Turns a requested frame size and the layouts of one or two files into the byte counts that
 * buffers and bitmap are allocated by. The layouts are checked first, then the planar frame shown,
 * then the bitmap, and the first failure ends the work with a reason. Sizes stay in 64 bits until
 * they have passed.
 */
#include "engine/FrameGeometry.h"

#include "formats/FrameUnpack.h"
#include "platform/Dib.h"

#include <cstdint>

std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height,
                                                  const PixelLayout& layout,
                                                  const PixelLayout& dualLayout, bool dual,
                                                  std::string* reason) {
    auto refuse = [&](std::string why) -> std::optional<FrameGeometry> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const auto file = ComputeLayoutGeometry(layout, width, height, &why);
    if (!file) return refuse(why);
    // The second file's geometry is checked here but not kept; SetupDisplay computes it again and
    // relies on this check.
    if (dual && !ComputeLayoutGeometry(dualLayout, width, height, &why)) return refuse(why);

    const auto tooLarge = [&] {
        return refuse("The frame size " + std::to_string(width) + "x" + std::to_string(height) +
                      " is too large: a frame or its picture would exceed 2 GiB.");
    };
    // Both pictures share one shown format, so a single layout that cannot be shown as 4:2:0 puts
    // both in 4:4:4.
    const bool b444 = !ShownAs420(layout) || (dual && !ShownAs420(dualLayout));
    const auto shown = ComputePlanarGeometry(file->width, file->height, b444);
    if (!shown) return tooLarge();
    // For example, 20000x20000 in dual viewing gives a pitch of 120000 and 2,400,000,000 bitmap
    // bytes, which is refused, while a single picture needs half and passes.
    const int64_t bitmapWidth = (dual ? 2 : 1) * width;
    const int64_t rowPitch = DibRowPitch(bitmapWidth);
    const int64_t bitmapBytes = rowPitch * height;
    for (int64_t count : {bitmapWidth, rowPitch, bitmapBytes})
        if (count > INT32_MAX) return tooLarge();

    FrameGeometry g;
    g.width = file->width;
    g.height = file->height;
    g.b444 = b444;
    g.lumaBytes = shown->lumaBytes;
    g.chromaBytes = shown->chromaBytes;
    g.lumaStride = g.width;
    g.chromaStride = shown->chromaWidth;
    g.shownBytes = shown->frameBytes;
    g.planar = *shown;
    g.layout = *file;
    g.frameBytes = file->frameBytes;
    g.bitmapWidth = static_cast<int32_t>(bitmapWidth);
    g.rowPitch = static_cast<int32_t>(rowPitch);
    g.bitmapBytes = static_cast<int32_t>(bitmapBytes);
    return g;
}

std::optional<FrameGeometry> ComputeFrameGeometry(int64_t width, int64_t height, bool b444,
                                                  bool dual, std::string* reason) {
    const PixelLayout layout = b444 ? kYuv444p : kYuv420p;
    return ComputeFrameGeometry(width, height, layout, layout, dual, reason);
}
