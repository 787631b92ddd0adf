/*
 * Works out the shown frame's plane sizes, decides whether a stored frame can skip conversion, and
 * starts the conversion when it cannot. ReadsAsShown covers 8-bit frames and NativeIsStored deeper
 * ones. UnpackFrame picks the fastest variant and goes through UnpackFrameWith, where a temporary
 * CFrameUnpacker plans and does the work.
 */
#include "formats/FrameUnpack.h"

#include "formats/FrameUnpacker.h"
#include "formats/UnpackVariants.h"

#include <algorithm>
#include <bit>

std::optional<PlanarGeometry> ComputePlanarGeometry(int32_t width, int32_t height, bool b444) {
    if (width < 1 || height < 1) return std::nullopt;
    PlanarGeometry g;
    g.width = width;
    g.height = height;
    g.b444 = b444;
    // Counted in 64 bits so that a total too large for 32 bits can be seen. A 5x3 frame in 4:2:0
    // has 15 luma bytes and two 3x2 chroma planes, 27 bytes together.
    const int64_t luma = int64_t(width) * height;
    const int64_t cw = b444 ? width : ChromaSamples(width, 1);
    const int64_t ch = b444 ? height : ChromaSamples(height, 1);
    const int64_t frame = luma + 2 * cw * ch;
    // One test covers every narrowing below, as no other count exceeds the frame's total.
    if (frame > INT32_MAX) return std::nullopt;
    g.lumaBytes = static_cast<int32_t>(luma);
    g.chromaWidth = static_cast<int32_t>(cw);
    g.chromaHeight = static_cast<int32_t>(ch);
    g.chromaBytes = static_cast<int32_t>(cw * ch);
    g.frameBytes = static_cast<int32_t>(frame);
    return g;
}

bool NativeIsStored(const PixelLayout& layout) {
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    return layout.depth > 8 && !layout.highBits && !layout.vFirst &&
           layout.bigEndian != kLittleEndian &&
           (layout.chroma == ChromaArrangement::Planar || layout.chroma == ChromaArrangement::None);
}

bool ReadsAsShown(const PixelLayout& layout, bool shown444) {
    if (!layout.IsPlanar8()) return false;
    // Without chroma the frame matches only the 4:2:0 form, the one ShownAs420 picks for it.
    if (!layout.HasChroma()) return !shown444;
    const bool is444 = layout.chromaShiftX == 0 && layout.chromaShiftY == 0;
    const bool is420 = layout.chromaShiftX == 1 && layout.chromaShiftY == 1;
    return shown444 ? is444 : is420;
}

void UnpackFrameWith(const UnpackVariant& variant, const PixelLayout& layout,
                     const LayoutGeometry& geometry, const uint8_t* frame,
                     const UnpackTarget& target) {
    CFrameUnpacker(variant, layout, geometry, frame, target).UnpackAll();
}

void UnpackFrame(const PixelLayout& layout, const LayoutGeometry& geometry, const uint8_t* frame,
                 const UnpackTarget& target) {
    UnpackFrameWith(FastestUnpack(), layout, geometry, frame, target);
}

void FillNativeBlack(const PixelLayout& layout, const LayoutGeometry& geometry, uint16_t* native) {
    const size_t luma = size_t(geometry.width) * size_t(geometry.height);
    std::fill_n(native, luma, uint16_t{0});
    const size_t chroma = 2 * size_t(geometry.chromaWidth) * size_t(geometry.chromaHeight);
    // U and V follow luma directly, so one fill covers both; at depth 10 the value is 1 << 9 =
    // 512.
    std::fill_n(native + luma, chroma, static_cast<uint16_t>(1u << (layout.depth - 1)));
}
