#include "window/PaintBlocks.h"

#include <algorithm>
#include <limits>

namespace {

int32_t Limit(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

PaintBlocks ComputePaintBlocks(const PaintInput& in) {
    const int64_t z = in.zoom ? 2 : 1;
    const int64_t d = in.dual ? 2 : 1;
    const int64_t bitmapWidth = d * in.width;

    // A picture that does not fit with its margins shows as much as the client area holds.
    int64_t sw = d * z * in.width + 2 * kPictureMargin > in.clientWidth
                     ? in.clientWidth / z - kPictureMargin
                     : bitmapWidth;
    int64_t sh = z * in.height + 2 * kPictureMargin > in.clientHeight
                     ? in.clientHeight / z - kPictureMargin
                     : in.height;
    if (in.scrollX + sw > bitmapWidth) sw = bitmapWidth - in.scrollX;
    if (in.scrollY + sh > in.height) sh = in.height - in.scrollY;

    PaintBlocks out;
    if (sw <= 0 || sh <= 0) return out;

    if (in.dual && in.dualScroll) {
        // Both pictures show the same region, each in half the visible width.
        const int64_t half = sw / 2;
        out.count = 2;
        out.block[0] = PaintBlock{kPictureMargin, kPictureMargin, Limit(z * half), Limit(z * sh),
                                  in.scrollX,     in.scrollY,     Limit(half),     Limit(sh)};
        out.block[1] = PaintBlock{
            Limit(kPictureMargin + z * half),      kPictureMargin, Limit(z * half), Limit(z * sh),
            Limit(int64_t(in.width) + in.scrollX), in.scrollY,     Limit(half),     Limit(sh)};
        return out;
    }
    out.count = 1;
    out.block[0] = PaintBlock{kPictureMargin, kPictureMargin, Limit(z * sw), Limit(z * sh),
                              in.scrollX,     in.scrollY,     Limit(sw),     Limit(sh)};
    return out;
}
